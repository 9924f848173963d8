# What the native build installs besides the tool itself (bin/horalux): its
# manual page, written from the reference and the README, the license as the copyright file and
# the changelog, as a Debian package carries them. `cmake --install` puts them
# under a prefix; CPack's DEB generator (the `package` target) makes
# horalux_<version>_<arch>.deb of the same files under /usr.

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
install(FILES ${HORALUX_MAN_PAGE}.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/horalux RENAME copyright)
# A package with a version without a Debian revision is native: its changelog is
# changelog.gz.
install(FILES ${HORALUX_CHANGELOG}.gz DESTINATION share/doc/horalux)
# The notes of lintian that are known to be wrong for this package, each with its
# reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
        RENAME horalux)
# A stripped tool also loses its .comment section, which names only the compilers
# that built it, as dh_strip leaves Debian's own programs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:horalux_tool>\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME horalux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maker's name and address, as every face of the project states them.
horalux_fact(AUTHOR HORALUX_AUTHOR)
horalux_fact(EMAIL HORALUX_EMAIL)
set(CPACK_PACKAGE_VENDOR "${HORALUX_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${HORALUX_AUTHOR} <${HORALUX_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write dates and times through the Horalux format language")
# The long description, a line of the control file for each line here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "horalux writes the current date and time, or a date and time given as an"
  "ISO 8601 calendar, week or ordinal date, through the format language of the"
  "Horalux plug-in for Take Command: strftime's conversions, ISO weeks, day"
  "numbers, Roman numerals, ordinal suffixes, locale names and native digits,"
  "escapes for any Unicode character and padding clauses.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# horalux_<version>_<architecture>.deb, as Debian names its packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The tool links the C and C++ runtimes dynamically, as Debian's own packages do;
# dpkg-shlibdeps (from dpkg-dev) writes the versions of libc6, libgcc-s1 and
# libstdc++6 that the binary needs into Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The debugging information of RelWithDebInfo stays in the build folder.
set(CPACK_STRIP_FILES ON)
include(CPack)

if(HORALUX_TESTS)
  add_test(NAME install COMMAND ${PROJECT_SOURCE_DIR}/tests/release/install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})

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
              ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
    set_tests_properties(deb_lintian PROPERTIES TIMEOUT 300)
  endif()
endif()
