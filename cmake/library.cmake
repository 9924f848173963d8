# libhoralux: the core behind a C interface (library/horalux.h), as a shared
# library with a soname that exports the interface and nothing else, and as a
# static library, with a pkg-config file; both in the native build only.
include(GNUInstallDirs)

set(HORALUX_ABI_VERSION 1)
set(HORALUX_LIBRARY_SOURCES library/horalux.cpp calendar/shown.cpp)

# The interface's objects, position-independent for the shared library and for
# the extensions (Python, SQLite) that link the static one into a module.
add_library(horalux_library_objects OBJECT ${HORALUX_LIBRARY_SOURCES})
target_include_directories(horalux_library_objects PUBLIC library include ${PROJECT_SOURCE_DIR})
target_compile_definitions(horalux_library_objects PRIVATE HORALUX_BUILDING)
set_target_properties(horalux_library_objects horalux_core horalux_platform_native horalux_zone_native
                      PROPERTIES POSITION_INDEPENDENT_CODE ON)
horalux_sanitize(horalux_library_objects)
# Under the sanitizers and the fuzzers the tests link the objects themselves.
if(HORALUX_SANITIZE OR HORALUX_TSAN OR HORALUX_FUZZ)
  return()
endif()

# Built as Debian builds its libraries, as the tool is.
target_compile_definitions(horalux_library_objects PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_compile_options(horalux_library_objects PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)

set(HORALUX_LIBRARY_OBJECTS $<TARGET_OBJECTS:horalux_library_objects> $<TARGET_OBJECTS:horalux_core>
    $<TARGET_OBJECTS:horalux_platform_native> $<TARGET_OBJECTS:horalux_zone_native>)

add_library(horalux_shared SHARED ${HORALUX_LIBRARY_OBJECTS})
set_target_properties(horalux_shared PROPERTIES OUTPUT_NAME horalux VERSION ${PROJECT_VERSION}
                      SOVERSION ${HORALUX_ABI_VERSION} LINK_DEPENDS ${PROJECT_SOURCE_DIR}/library/horalux.map)
target_link_options(horalux_shared PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/library/horalux.map
                    -Wl,--no-undefined -Wl,-z,relro -Wl,-z,now)
target_include_directories(horalux_shared PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/library>)
target_link_libraries(horalux_shared PRIVATE pthread)
horalux_sanitize(horalux_shared)

add_library(horalux_static STATIC ${HORALUX_LIBRARY_OBJECTS})
set_target_properties(horalux_static PROPERTIES OUTPUT_NAME horalux)
target_include_directories(horalux_static PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/library>)

# pkg-config's file, with the paths the installation gives: its prefix is
# written when it is installed, so that `cmake --install --prefix` and the
# Debian package each get their own.
set(HORALUX_PC_PREFIX "%PREFIX%")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(HORALUX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(HORALUX_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(HORALUX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(HORALUX_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(library/horalux.pc.in ${CMAKE_BINARY_DIR}/horalux.pc @ONLY)

install(TARGETS horalux_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        NAMELINK_COMPONENT development)
install(TARGETS horalux_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES library/horalux.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/horalux.pc\" pc)
  string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/horalux.pc\" \"\${pc}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/horalux.pc\")"
  COMPONENT development)

# The faces built on the library.
include(sqlite/sqlite.cmake)
