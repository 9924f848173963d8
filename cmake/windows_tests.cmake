# The Windows test programs, run under Wine through the cross-compiling emulator.
# Every test shares one Wine prefix and a server started once for the whole run.
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

cmake_host_system_information(RESULT HORALUX_HOST_NAME QUERY HOSTNAME)

file(GLOB HORALUX_WINDOWS_TESTS CONFIGURE_DEPENDS tests/windows/*_test.cpp)
add_executable(windows_tests ${HORALUX_WINDOWS_TESTS} tests/windows/process.cpp)
target_include_directories(windows_tests PRIVATE include ${PROJECT_SOURCE_DIR})
target_link_libraries(windows_tests PRIVATE GTest::gtest_main version)
target_compile_definitions(windows_tests PRIVATE HORALUX_EXPECTED_BUILT_ON="${HORALUX_HOST_NAME}")
add_dependencies(windows_tests tchost Horalux)
# The locale's pictures are checked in the program itself, on the platform and
# with the format engine that the DLL holds.
target_sources(windows_tests PRIVATE $<TARGET_OBJECTS:horalux_core> platform/windows.cpp platform/picture_letters.cpp)

# The environment is pinned so that results do not depend on the machine: UTC,
# English (United States). A test that needs another zone or locale sets its own.
set(HORALUX_WINE_ENVIRONMENT "WINEDEBUG=-all;TZ=UTC;LANG=C.UTF-8;LC_ALL=C.UTF-8;WINEPREFIX=${HORALUX_WINEPREFIX}")

add_test(NAME wine_start COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-server start ${HORALUX_WINEPREFIX})
add_test(NAME wine_stop COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-server stop ${HORALUX_WINEPREFIX})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# horalux_wine_test(NAME FILTER [ENVIRONMENT ...] [LOCK ...]): one gtest group of
# windows_tests under Wine.
function(horalux_wine_test name filter)
  cmake_parse_arguments(arg "SERIAL" "" "ENVIRONMENT;LOCK" ${ARGN})
  add_test(NAME ${name} COMMAND windows_tests --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "${HORALUX_WINE_ENVIRONMENT};${arg_ENVIRONMENT}"
    TIMEOUT 300)
  if(arg_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${arg_LOCK}")
  endif()
  if(arg_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Locales that tests select with LC_ALL, compiled once into the build directory.
set(HORALUX_LOCALES ${CMAKE_BINARY_DIR}/locales)
add_test(NAME locales COMMAND ${PROJECT_SOURCE_DIR}/tools/make-locales ${HORALUX_LOCALES} fr_FR hi_IN de_DE ko_KR
                              ru_RU th_TH)
set_tests_properties(locales PROPERTIES FIXTURES_SETUP locales)

# Wine rewrites the prefix's locale settings when a process runs in another locale
# than the last one, so every test that runs Wine programs takes the same lock.
horalux_wine_test(host_frame "Host*:Version*" LOCK wine-locale)
horalux_wine_test(function_english "FunctionEnglish*" LOCK wine-locale)
horalux_wine_test(function_french "FunctionFrench*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=fr_FR.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(function_hindi "FunctionHindi*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=hi_IN.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(function_kolkata "FunctionKolkata*" LOCK wine-locale ENVIRONMENT "TZ=Asia/Kolkata")
horalux_wine_test(function_new_york "FunctionNewYork*" LOCK wine-locale ENVIRONMENT "TZ=America/New_York")
horalux_wine_test(function_registry "FunctionRegistry*" LOCK "wine-locale;wine-registry")
horalux_wine_test(function_threads "FunctionThreads*" LOCK wine-locale)
set_tests_properties(function_french function_hindi PROPERTIES FIXTURES_REQUIRED "wine;locales")
# The locale's pictures, in locales of 12- and 24-hour clocks, with the designator
# first, with genitive month names and with another calendar.
horalux_wine_test(pictures_english "PicturesEnglish*" LOCK wine-locale)
horalux_wine_test(pictures_french "PicturesFrench*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=fr_FR.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(pictures_german "PicturesGerman*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=de_DE.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(pictures_korean "PicturesKorean*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=ko_KR.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(pictures_russian "PicturesRussian*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=ru_RU.UTF-8;LOCPATH=${HORALUX_LOCALES}")
horalux_wine_test(pictures_thai "PicturesThai*" LOCK wine-locale
  ENVIRONMENT "LC_ALL=th_TH.UTF-8;LOCPATH=${HORALUX_LOCALES}")
set_tests_properties(pictures_french pictures_german pictures_korean pictures_russian pictures_thai PROPERTIES
  FIXTURES_REQUIRED "wine;locales")
# Two boxes with the same caption would confuse the watcher: the help box runs alone.
horalux_wine_test(help_box "HelpBox*" SERIAL)

add_test(NAME dll_tables COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/dll_tables.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:Horalux>)

# Every example of the manual, run through ./horalux (the real DLL under Wine).
add_test(NAME docs_examples
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/run_examples.py
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/reference.md
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(docs_examples PROPERTIES
  FIXTURES_REQUIRED wine
  ENVIRONMENT "WINEDEBUG=-all"
  RESOURCE_LOCK wine-locale
  TIMEOUT 900)

# horalux.exe against the same table of cases as the native tool, under Wine.
add_test(NAME tool_cases
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tool/run_cases.py
          --locales ${HORALUX_LOCALES} --wine ${HORALUX_WINEPREFIX} $<TARGET_FILE:horalux_tool>)
set_tests_properties(tool_cases PROPERTIES
  FIXTURES_REQUIRED "wine;locales"
  RESOURCE_LOCK wine-locale
  TIMEOUT 600)

# The zone in force at each date-time, as far as Wine keeps the rules of each
# year, against GNU date run live.
add_test(NAME tool_zones
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tool/zones.py
          --wine ${HORALUX_WINEPREFIX} $<TARGET_FILE:horalux_tool>)
set_tests_properties(tool_zones PROPERTIES
  FIXTURES_REQUIRED wine
  RESOURCE_LOCK wine-locale
  TIMEOUT 600)

# The release archive, packed by the `release` target, and what it holds.
add_test(NAME release_archive
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/release/archive_test.py ${HORALUX_RELEASE}
          $<TARGET_FILE:Horalux> $<TARGET_FILE:horalux_tool> ${HORALUX_RELEASE_README} ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/docs/reference.md)

# Every Take Command line of the archive's readme, through the stand-in host with
# the real DLL, or horalux.exe, under Wine.
add_test(NAME release_readme_examples
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/run_take_command_examples.py
          ${PROJECT_SOURCE_DIR}/tools/wine-run ${HORALUX_WINEPREFIX} ${HORALUX_BIN} ${HORALUX_RELEASE_README})
set_tests_properties(release_readme_examples PROPERTIES
  FIXTURES_REQUIRED wine
  RESOURCE_LOCK wine-locale
  TIMEOUT 300)
