# What the native build installs besides the tool itself (bin/horalux): its
# manual page, written from the reference and the README, the license as the copyright file and
# the changelog, as a Debian package carries them. `cmake --install` puts them
# under a prefix, with the library and its faces; CPack's DEB generator (the
# `package` target) makes a package of each component's files under /usr,
# NAME_<version>_<arch>.deb: horalux, libhoralux1, libhoralux-dev and
# libsqlite3-mod-horalux.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HORALUX_MAN_PAGE ${CMAKE_BINARY_DIR}/horalux.1)
set(HORALUX_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
# Both are installed compressed as Debian's policy asks, with gzip -9n: no name
# and no time stamp inside, so that two builds give the same bytes. The page
# itself stays beside its copy for `man -l`.
add_custom_command(
  OUTPUT ${HORALUX_MAN_PAGE} ${HORALUX_MAN_PAGE}.gz
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-man ${PROJECT_SOURCE_DIR}/docs/reference.md
          ${PROJECT_SOURCE_DIR}/README.md ${HORALUX_MAN_PAGE} ${PROJECT_VERSION}
  COMMAND gzip -9nkf ${HORALUX_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-man ${PROJECT_SOURCE_DIR}/tools/markdown_reader.py
          ${PROJECT_SOURCE_DIR}/docs/reference.md ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Writing the manual page"
  VERBATIM)
add_custom_command(
  OUTPUT ${HORALUX_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${HORALUX_CHANGELOG}
  COMMAND gzip -9nf ${HORALUX_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${HORALUX_MAN_PAGE}.gz ${HORALUX_CHANGELOG}.gz)
# The Debian packages, one for each component that `cmake --install` installs.
# The library's exist in the plain native build alone, which makes the library.
# The SQLite extension has a package of its own: its name does not change with
# the library's soname, and a library's package must hold nothing that would
# clash with the next soname's package.
set(HORALUX_COMPONENTS)
set(HORALUX_PACKAGE_NAMES)
# horalux_package(COMPONENT PACKAGE SECTION SUMMARY LINE...): the package of a
# component, its section, and its description: the summary, then a line of the
# control file for each LINE ("." for an empty one). No summary is set for all
# of them, since CPack would put it before each package's own.
function(horalux_package component package section summary)
  string(TOUPPER ${component} upper)
  string(JOIN "\n" description "${summary}" ${ARGN})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${description}" PARENT_SCOPE)
  set(HORALUX_PACKAGE_${component} ${package} PARENT_SCOPE)
  set(HORALUX_COMPONENTS ${HORALUX_COMPONENTS} ${component} PARENT_SCOPE)
  set(HORALUX_PACKAGE_NAMES ${HORALUX_PACKAGE_NAMES} ${package} PARENT_SCOPE)
endfunction()
horalux_package(tool horalux utils "write dates and times through the Horalux format language"
  "horalux writes the current date and time, or a date and time given as an"
  "ISO 8601 calendar, week or ordinal date, through the format language of the"
  "Horalux plug-in for Take Command: strftime's conversions, ISO weeks, day"
  "numbers, Roman numerals, ordinal suffixes, locale names and native digits,"
  "escapes for any Unicode character and padding clauses.")
if(TARGET horalux_shared)
  horalux_package(library libhoralux${HORALUX_ABI_VERSION} libs "Horalux date-time language - shared library"
    "libhoralux writes dates and times through the format language of the Horalux"
    "plug-in for Take Command, as the horalux tool does, and reads them back with"
    "input formats of the same language: ISO 8601 calendar, week and ordinal dates,"
    "strftime's conversions, ISO weeks, day numbers, Roman numerals, ordinal"
    "suffixes, locale names and native digits, escapes and padding clauses. A"
    "context holds a zone and a locale, and calls allocate nothing."
    "."
    "This package holds the shared library.")
  horalux_package(development libhoralux-dev libdevel "Horalux date-time language - development files"
    "libhoralux writes dates and times through the format language of the Horalux"
    "plug-in for Take Command, as the horalux tool does, and reads them back with"
    "input formats of the same language, through a plain C interface."
    "."
    "This package holds the header horalux.h, the static library, the link to the"
    "shared library and horalux.pc for pkg-config.")
  horalux_package(sqlite libsqlite3-mod-horalux libs "Horalux date-time language - SQLite extension"
    "An SQLite extension, loaded with .load horalux, whose function"
    "horalux(value, format) writes a date-time text or seconds since 1970 through"
    "the format language of the Horalux plug-in for Take Command, and whose"
    "function horalux_parse(text, input_format) reads a text back into SQLite's"
    "own date-time, both in UTC. Both are deterministic, so that indexes and"
    "generated columns may use them.")
endif()

# The tool's own files.
install(FILES ${HORALUX_MAN_PAGE}.gz DESTINATION share/man/man1 COMPONENT tool)
# The notes of lintian that are known to be wrong for a package, each with its
# reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
        RENAME horalux COMPONENT tool)
foreach(component IN LISTS HORALUX_COMPONENTS)
  set(package ${HORALUX_PACKAGE_${component}})
  if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides DESTINATION share/lintian/overrides
            RENAME ${package} COMPONENT ${component})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/${package} RENAME copyright
          COMPONENT ${component})
  # A package with a version without a Debian revision is native: its changelog
  # is changelog.gz.
  install(FILES ${HORALUX_CHANGELOG}.gz DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

# A stripped binary also loses its .comment section, which names only the
# compilers that built it, and the static library its debugging information, as
# dh_strip leaves Debian's own programs and libraries.
foreach(stripped "tool|bin/$<TARGET_FILE_NAME:horalux_tool>|--remove-section=.comment"
                 "library|${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:horalux_shared>|--remove-section=.comment"
                 "sqlite|${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:horalux_sqlite>|--remove-section=.comment"
                 "development|${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:horalux_static>|--strip-debug --remove-section=.comment --enable-deterministic-archives")
  string(REPLACE "|" ";" stripped "${stripped}")
  list(GET stripped 0 component)
  list(GET stripped 1 binary)
  list(GET stripped 2 options)
  if(NOT component IN_LIST HORALUX_COMPONENTS)
    continue()
  endif()
  separate_arguments(options)
  list(JOIN options "\" \"" options)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" \"${options}\"
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME horalux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maker's name and address, as every face of the project states them.
horalux_fact(AUTHOR HORALUX_AUTHOR)
horalux_fact(EMAIL HORALUX_EMAIL)
set(CPACK_PACKAGE_VENDOR "${HORALUX_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${HORALUX_AUTHOR} <${HORALUX_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${HORALUX_COMPONENTS})
# NAME_<version>_<architecture>.deb, as Debian names its packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The binaries link the C and C++ runtimes dynamically, as Debian's own packages
# do; dpkg-shlibdeps (from dpkg-dev) writes the versions of libc6, libgcc-s1 and
# libstdc++6 that they need into Depends. CPack runs it for the tool; for the
# shared objects CPack would also write maintainer scripts that call ldconfig,
# where Debian's packages activate ldconfig's trigger, so packaging/shlibdeps.cmake
# runs it for them when CPack starts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET horalux_shared)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_SQLITE_PACKAGE_SHLIBDEPS OFF)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/shlibdeps-files.cmake CONTENT
    "set(HORALUX_SHLIBDEPS_FILES LIBRARY \"$<TARGET_FILE:horalux_shared>\" SQLITE \"$<TARGET_FILE:horalux_sqlite>\")\n")
  set(CPACK_HORALUX_SHLIBDEPS_FILES ${CMAKE_BINARY_DIR}/packaging/shlibdeps-files.cmake)
  set(CPACK_HORALUX_SHLIBDEPS_WORK ${CMAKE_BINARY_DIR}/packaging/shlibdeps)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/shlibdeps.cmake)
  # The development files go with the shared library of the same version.
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${HORALUX_PACKAGE_library} (= ${PROJECT_VERSION})")
  # The shared library's control files: shlibs and symbols, which dpkg-shlibdeps
  # reads for the programs that link it, and ldconfig's trigger, which lintian
  # asks of the extension's package too, since it lies where the loader looks.
  configure_file(packaging/libhoralux.shlibs.in ${CMAKE_BINARY_DIR}/packaging/library/shlibs @ONLY)
  configure_file(packaging/libhoralux.symbols ${CMAKE_BINARY_DIR}/packaging/library/symbols COPYONLY)
  configure_file(packaging/ldconfig.triggers ${CMAKE_BINARY_DIR}/packaging/library/triggers COPYONLY)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/library/shlibs
      ${CMAKE_BINARY_DIR}/packaging/library/symbols ${CMAKE_BINARY_DIR}/packaging/library/triggers)
  set(CPACK_DEBIAN_SQLITE_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/library/triggers)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The debugging information of RelWithDebInfo stays in the build folder.
set(CPACK_STRIP_FILES ON)
include(CPack)

if(HORALUX_TESTS)
  # With the library and its faces where the build makes them.
  add_test(NAME install COMMAND ${PROJECT_SOURCE_DIR}/tests/release/install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
                                $<$<TARGET_EXISTS:horalux_shared>:library>)

  # Every unit of what is shipped built with the hardening flags above.
  if(NOT HORALUX_SANITIZE AND NOT HORALUX_TSAN)
    set(HORALUX_SHIPPED_BINARIES $<TARGET_FILE:horalux_tool>)
    if(TARGET horalux_shared)
      list(APPEND HORALUX_SHIPPED_BINARIES $<TARGET_FILE:horalux_shared> $<TARGET_FILE:horalux_python>
           $<TARGET_FILE:horalux_sqlite>)
    endif()
    add_test(NAME hardening COMMAND ${PROJECT_SOURCE_DIR}/tests/release/hardening.sh ${HORALUX_SHIPPED_BINARIES})
    set_tests_properties(hardening PROPERTIES SKIP_RETURN_CODE 77)
  endif()

  # The Markdown reader behind the manual page and the HTML reference.
  add_test(NAME markdown_writers COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/docs/markdown_test.py)

  # The package is installed into this machine, so it needs root and is skipped
  # without; the lock keeps any other test off /usr/bin/horalux meanwhile. A
  # package of a sanitized build would depend on the sanitizers' libraries: it is
  # made and tested from the plain build only.
  if(NOT HORALUX_SANITIZE AND NOT HORALUX_TSAN)
    add_test(NAME deb_package
      COMMAND ${PROJECT_SOURCE_DIR}/tests/release/deb.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
              ${PROJECT_SOURCE_DIR}/LICENSE)
    set_tests_properties(deb_package PROPERTIES
      SKIP_RETURN_CODE 77
      RESOURCE_LOCK usr-bin-horalux
      TIMEOUT 300)
    # lintian on the same package, which needs no root.
    add_test(NAME deb_lintian
      COMMAND ${PROJECT_SOURCE_DIR}/tests/release/lintian.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
              ${HORALUX_PACKAGE_NAMES})
    set_tests_properties(deb_lintian PROPERTIES TIMEOUT 300)
  endif()
endif()
