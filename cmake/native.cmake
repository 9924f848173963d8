# The native build: the core with the C library's platform, the command-line tool
# horalux, the native stand-in host (a test tool, not installed), and the unit
# tests.

# Libraries go where Debian's multiarch puts them (lib/x86_64-linux-gnu) under
# any prefix, as GNUInstallDirs does for the prefix /usr alone (set before
# anything includes it): the Debian packages need it, since pkg-config's file of
# an architecture lives there, and the loader and pkg-config search it under
# /usr/local too.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()

add_library(horalux_platform_native OBJECT platform/native.cpp platform/strftime_pictures.cpp)
target_include_directories(horalux_platform_native PUBLIC include ${PROJECT_SOURCE_DIR})

# The deterministic test platform, which stands in for the C library's in the
# tests, fuzzers and benchmarks that install it, and in nothing that is shipped.
add_library(horalux_test_platform OBJECT platform/test_platform.cpp platform/picture_letters.cpp)
target_include_directories(horalux_test_platform PUBLIC include ${PROJECT_SOURCE_DIR})

# The local zone of a date tool: the time zone database's rules of the zone TZ
# names, read once.
add_library(horalux_zone_native OBJECT platform/zone_rules.cpp platform/zone_native.cpp)
target_include_directories(horalux_zone_native PUBLIC include ${PROJECT_SOURCE_DIR})

add_executable(horalux_tool tool/main.cpp tool/system_posix.cpp)
set_target_properties(horalux_tool PROPERTIES OUTPUT_NAME horalux)
target_sources(horalux_tool PRIVATE tool/input_text.cpp calendar/shown.cpp)
target_link_libraries(horalux_tool PRIVATE horalux_core horalux_platform_native horalux_zone_native)
install(TARGETS horalux_tool RUNTIME DESTINATION bin COMPONENT tool)

add_executable(horalux-host host/system_native.cpp)
target_link_libraries(horalux-host PRIVATE horalux_plugin horalux_core host_core horalux_platform_native)

# horalux_sanitize(TARGET...): compiles and links the targets with the sanitizers
# that HORALUX_SANITIZE or HORALUX_TSAN ask for.
function(horalux_sanitize)
  foreach(target ${ARGN})
    if(HORALUX_SANITIZE)
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=all)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(HORALUX_TSAN)
      target_compile_options(${target} PRIVATE -fsanitize=thread)
      target_link_options(${target} PRIVATE -fsanitize=thread)
    endif()
  endforeach()
endfunction()

horalux_sanitize(horalux_core horalux_plugin host_core horalux_platform_native horalux_test_platform
                 horalux_zone_native horalux-host horalux_tool)

# The tool as Debian builds its packages (dpkg-buildflags with hardening=+all):
# checked buffer functions, stack protector, format checks, a read-only
# relocation table bound at start, and a position-independent executable. The
# sanitizers and the fuzzers bring checks of their own, which these would hide
# or disturb.
if(NOT HORALUX_SANITIZE AND NOT HORALUX_TSAN AND NOT HORALUX_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  foreach(target horalux_core horalux_platform_native horalux_zone_native horalux_tool)
    # The checked functions need the optimizer to know the sizes of buffers.
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
  target_link_options(horalux_tool PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()

if(HORALUX_TESTS)
  enable_testing()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  file(GLOB HORALUX_UNIT_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp)
  add_executable(unit_tests ${HORALUX_UNIT_TESTS} tests/support/host_capture.cpp tests/support/main.cpp)
  target_link_libraries(unit_tests PRIVATE horalux_plugin horalux_core horalux_platform_native horalux_test_platform
                                           horalux_zone_native horalux_library_objects GTest::gtest)
  target_sources(unit_tests PRIVATE host/wide_format.cpp)
  # The tool's portable parts; the tests stand in for its system layer.
  target_sources(unit_tests PRIVATE tool/input_text.cpp)
  target_include_directories(unit_tests PRIVATE include ${PROJECT_SOURCE_DIR})
  # The shared table of calls is read where the sources are.
  target_compile_definitions(unit_tests PRIVATE HORALUX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  horalux_sanitize(unit_tests)
  add_test(NAME unit_tests COMMAND unit_tests)
endif()

# Safety tests of whole calls. The no-heap program replaces the allocators, as the
# sanitizers do, so it is built only without them. The threads program runs under
# ThreadSanitizer in the tsan preset, with the C library's zone of TZ.
if(HORALUX_TESTS)
  if(NOT HORALUX_SANITIZE AND NOT HORALUX_TSAN)
    add_executable(no_heap_test tests/safety/no_heap_test.cpp)
    target_link_libraries(no_heap_test PRIVATE horalux_plugin horalux_core horalux_platform_native
                                               horalux_test_platform horalux_library_objects horalux_zone_native
                                               GTest::gtest_main)
    target_include_directories(no_heap_test PRIVATE include ${PROJECT_SOURCE_DIR})
    add_test(NAME no_heap_test COMMAND no_heap_test --gtest_filter=-NoHeapLibrary.*)
    # The C interface in named zones and in locales compiled into the build.
    add_test(NAME no_heap_library COMMAND no_heap_test --gtest_filter=NoHeapLibrary.*)
    set_tests_properties(no_heap_library PROPERTIES FIXTURES_REQUIRED tool_locales
      ENVIRONMENT "LOCPATH=${CMAKE_BINARY_DIR}/locales")
    # Again where the names come from a locale whose texts the C library reads.
    add_test(NAME no_heap_converted_locale COMMAND no_heap_test --gtest_filter=NoHeapNative.*)
    set_tests_properties(no_heap_converted_locale PROPERTIES FIXTURES_REQUIRED tool_locales
      ENVIRONMENT "LC_ALL=;LC_TIME=ja_JP.EUC-JP;LOCPATH=${CMAKE_BINARY_DIR}/locales")
  endif()

  add_executable(threads_test tests/safety/threads_test.cpp host/wide_format.cpp)
  target_link_libraries(threads_test PRIVATE horalux_plugin horalux_core horalux_platform_native
                                             horalux_test_platform horalux_library_objects horalux_zone_native
                                             GTest::gtest_main)
  target_include_directories(threads_test PRIVATE include ${PROJECT_SOURCE_DIR})
  horalux_sanitize(threads_test)
  add_test(NAME threads_test COMMAND threads_test --gtest_filter=-ThreadsLibrary.*)
  # One context of the C interface shared by threads, its locale's texts read
  # by the C library in a character set other than UTF-8.
  add_test(NAME threads_library COMMAND threads_test --gtest_filter=ThreadsLibrary.*)
  set_tests_properties(threads_library PROPERTIES FIXTURES_REQUIRED tool_locales ENVIRONMENT
    "LOCPATH=${CMAKE_BINARY_DIR}/locales;TSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/safety/tsan.supp;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/safety/lsan.supp:print_suppressions=0")
  set_tests_properties(threads_test PROPERTIES ENVIRONMENT
    "TZ=Asia/Kolkata;TSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/safety/tsan.supp")
  # Again where the names come from a locale whose texts the C library reads,
  # in a character set other than UTF-8, on every thread at once.
  add_test(NAME threads_converted_locale COMMAND threads_test --gtest_filter=Threads.*CLibraryPlatform)
  set_tests_properties(threads_converted_locale PROPERTIES FIXTURES_REQUIRED tool_locales ENVIRONMENT
    "TZ=Asia/Kolkata;LC_ALL=;LC_TIME=ja_JP.EUC-JP;LOCPATH=${CMAKE_BINARY_DIR}/locales;TSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/safety/tsan.supp;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/safety/lsan.supp:print_suppressions=0")
endif()

# The C interface, libhoralux.
include(cmake/library.cmake)

# The Python package over it.
include(cmake/python.cmake)

if(HORALUX_BENCH)
  include(cmake/bench.cmake)
endif()

if(HORALUX_FUZZ)
  include(fuzz/fuzz.cmake)
endif()

# The manual page, the installation and the Debian package of the tool.
include(cmake/packaging.cmake)

# The tables of the reference, written from the table of facts; the test fails
# when docs/reference.md no longer says what the table of facts says.
add_executable(reference_tables tools/reference_tables.cpp)
target_link_libraries(reference_tables PRIVATE horalux_core horalux_platform_native horalux_test_platform)
horalux_sanitize(reference_tables)
if(HORALUX_TESTS)
  add_test(NAME reference_tables COMMAND reference_tables --check ${PROJECT_SOURCE_DIR}/docs/reference.md)
  # The columns of characters in the tool's messages, made from Python's Unicode data.
  add_test(NAME width_table COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-width-table --check
                                    ${PROJECT_SOURCE_DIR}/calendar/width_table.h)
endif()

# The command-line tool against its table of cases, with the locales compiled into
# the build folder for the cases that need them: UTF-8 ones, and a Latin-1 and an
# EUC-JP one, whose texts take the tool's other ways of reading a character set.
if(HORALUX_TESTS)
  add_test(NAME tool_locales COMMAND ${PROJECT_SOURCE_DIR}/tools/make-locales ${CMAKE_BINARY_DIR}/locales
                                     fr_FR fr_FR.ISO-8859-1 ja_JP ja_JP.EUC-JP hi_IN ar_EG en_US de_DE th_TH hy_AM)
  set_tests_properties(tool_locales PROPERTIES FIXTURES_SETUP tool_locales)
  # The locale's pictures as formats write what the locale writes, in locales of
  # every kind: 12- and 24-hour, without designators, with a zone, with an era,
  # and read by the C library from EUC-JP.
  foreach(locale C.UTF-8 en_US.UTF-8 fr_FR.UTF-8 de_DE.UTF-8 ja_JP.UTF-8 ja_JP.EUC-JP hi_IN.UTF-8 hy_AM.UTF-8
                 th_TH.UTF-8)
    add_test(NAME locale_pictures_${locale} COMMAND unit_tests --gtest_filter=LocalePicturesNative.*)
    set_tests_properties(locale_pictures_${locale} PROPERTIES FIXTURES_REQUIRED tool_locales ENVIRONMENT
      "LC_ALL=${locale};LOCPATH=${CMAKE_BINARY_DIR}/locales;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/safety/lsan.supp:print_suppressions=0")
  endforeach()
  add_test(NAME tool_cases
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tool/run_cases.py
            --locales ${CMAKE_BINARY_DIR}/locales $<TARGET_FILE:horalux_tool>)
  set_tests_properties(tool_cases PROPERTIES FIXTURES_REQUIRED tool_locales)
  # The shared table of calls, which the browser playground is held to as well.
  add_test(NAME tool_calls
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/cases/run_calls.py $<TARGET_FILE:horalux_tool>)
  # The zone in force at each date-time, against GNU date run live.
  add_test(NAME tool_zones
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tool/zones.py
            --locales ${CMAKE_BINARY_DIR}/locales $<TARGET_FILE:horalux_tool>)
  set_tests_properties(tool_zones PROPERTIES FIXTURES_REQUIRED tool_locales)
  # First runs at once that each need the same locale compiled.
  add_test(NAME locale_race COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/locale_race.sh $<TARGET_FILE:horalux_tool>)
endif()

# Every example of the native tool in the manual and in the manual page. The
# sanitizers' runtime cannot start beside faketime's library, which holds today
# still for the examples that take it; those are left out there.
if(HORALUX_TESTS)
  set(HORALUX_EXAMPLES_CLOCK)
  if(HORALUX_SANITIZE)
    set(HORALUX_EXAMPLES_CLOCK --no-faketime)
  endif()
  add_test(NAME docs_tool_examples
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/run_examples.py --native ${CMAKE_BINARY_DIR}
            ${HORALUX_EXAMPLES_CLOCK}
            ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/reference.md ${HORALUX_MAN_PAGE}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(docs_tool_examples PROPERTIES FIXTURES_REQUIRED tool_locales)
  # The README's examples in programs (C, Python, SQLite, Dask), each run
  # against an installation of this build, the C ones built by the commands
  # that the README and the library's page give.
  if(NOT HORALUX_SANITIZE AND NOT HORALUX_TSAN AND NOT HORALUX_FUZZ)
    add_test(NAME docs_program_examples
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/run_program_examples.py ${CMAKE_BINARY_DIR}
              ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/library.md)
    set_tests_properties(docs_program_examples PROPERTIES FIXTURES_REQUIRED tool_locales TIMEOUT 900)
  endif()
  if(HORALUX_SANITIZE)
    set_tests_properties(tool_cases tool_calls tool_zones docs_tool_examples locale_race PROPERTIES
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/safety/lsan.supp:print_suppressions=0")
  endif()
endif()
