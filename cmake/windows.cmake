# The Windows build: Horalux.dll, the stand-in host (TakeCmd.dll and tchost.exe)
# and the Windows test programs, which run under Wine.
enable_language(RC)

set(HORALUX_BIN ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${HORALUX_BIN})
set(HORALUX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${HORALUX_WINEPREFIX})

if(MINGW)
  # Every program and library carries its C and C++ runtime, so a Windows machine
  # runs it with nothing else installed; no time stamp in the PE header, so that a
  # build can be reproduced byte for byte.
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# The stand-in host: TakeCmd.dll holds the command processor and the services that
# plug-ins import; tchost.exe starts it.
add_library(TakeCmd SHARED $<TARGET_OBJECTS:host_core> host/system_windows.cpp host/TakeCmd.def)
set_target_properties(TakeCmd PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${HORALUX_BIN})
target_include_directories(TakeCmd PRIVATE include ${PROJECT_SOURCE_DIR})

add_executable(tchost host/launcher.cpp)
target_link_libraries(tchost PRIVATE TakeCmd)
if(MINGW)
  target_link_options(tchost PRIVATE -municode)
endif()

# The plug-in.
set(HORALUX_STAMP ${CMAKE_BINARY_DIR}/generated/build_stamp.h)
add_custom_command(
  OUTPUT ${HORALUX_STAMP}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${HORALUX_STAMP} -P ${PROJECT_SOURCE_DIR}/cmake/build_stamp.cmake
  DEPENDS ${HORALUX_CORE_SOURCES} ${HORALUX_PLUGIN_SOURCES} platform/windows.cpp platform/picture_letters.cpp plugin/dll_main.cpp plugin/version.rc include/horalux/version.h
          cmake/build_stamp.cmake
  COMMENT "Stamping the build time and machine"
  VERBATIM)
add_library(Horalux SHARED
  $<TARGET_OBJECTS:horalux_core>
  $<TARGET_OBJECTS:horalux_plugin>
  platform/windows.cpp
  platform/picture_letters.cpp
  plugin/dll_main.cpp
  plugin/Horalux.def
  plugin/version.rc
  ${HORALUX_STAMP})
target_include_directories(Horalux PRIVATE include ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
# Printf, Qprintf and ExpandVariables are imported by name from TakeCmd.dll.
target_link_libraries(Horalux PRIVATE TakeCmd)
set_target_properties(Horalux PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${HORALUX_BIN}/plugins)
install(TARGETS Horalux RUNTIME DESTINATION plugins)

# The command-line tool for Windows consoles, on the platform the DLL uses.
add_executable(horalux_tool tool/main.cpp tool/system_windows.cpp platform/windows.cpp platform/picture_letters.cpp
               platform/zone_rules.cpp platform/zone_windows.cpp $<TARGET_OBJECTS:horalux_core>)
set_target_properties(horalux_tool PROPERTIES OUTPUT_NAME horalux)
target_sources(horalux_tool PRIVATE tool/input_text.cpp calendar/shown.cpp)
target_include_directories(horalux_tool PRIVATE include ${PROJECT_SOURCE_DIR})
if(MINGW)
  target_link_options(horalux_tool PRIVATE -municode)
endif()
install(TARGETS horalux_tool RUNTIME DESTINATION bin)


if(HORALUX_BENCH)
  include(cmake/bench.cmake)
endif()

# The reference as one HTML page that opens offline, for the release archive.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HORALUX_REFERENCE_HTML ${CMAKE_BINARY_DIR}/reference.html)
add_custom_command(
  OUTPUT ${HORALUX_REFERENCE_HTML}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-html ${PROJECT_SOURCE_DIR}/docs/reference.md
          ${HORALUX_REFERENCE_HTML} ${PROJECT_VERSION}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-html ${PROJECT_SOURCE_DIR}/tools/markdown_reader.py
          ${PROJECT_SOURCE_DIR}/docs/reference.md
  COMMENT "Writing reference.html"
  VERBATIM)

# The release archive: Horalux-<version>-x64.zip with the DLL, the command-line
# tool, the reference, the readme for Take Command users, the license and their
# SHA-256 sums, in this order.
set(HORALUX_RELEASE ${CMAKE_BINARY_DIR}/Horalux-${PROJECT_VERSION}-x64.zip)
set(HORALUX_RELEASE_README ${PROJECT_SOURCE_DIR}/docs/release-readme.md)
add_custom_command(
  OUTPUT ${HORALUX_RELEASE}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-release ${HORALUX_RELEASE}
          $<TARGET_FILE:Horalux> $<TARGET_FILE:horalux_tool> ${HORALUX_REFERENCE_HTML}
          --name README.md ${HORALUX_RELEASE_README} ${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS Horalux horalux_tool ${HORALUX_REFERENCE_HTML} ${HORALUX_RELEASE_README} ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/tools/make-release
  COMMENT "Packing Horalux-${PROJECT_VERSION}-x64.zip"
  VERBATIM)
# Packed by every build, so that the tests of the archive find it.
add_custom_target(release ALL DEPENDS ${HORALUX_RELEASE})

if(HORALUX_TESTS)
  include(cmake/windows_tests.cmake)
endif()
