# Read by cpack before it makes the packages: the Depends of the packages that
# hold shared objects, from dpkg-shlibdeps on the build's own files, as CPack
# finds them for the tool. CPack's run of it is left off for these packages,
# since it comes with maintainer scripts that call ldconfig, which the packages'
# trigger replaces.
include(${CPACK_HORALUX_SHLIBDEPS_FILES})
# dpkg-shlibdeps works in a source package's folder: an empty debian/control.
file(MAKE_DIRECTORY ${CPACK_HORALUX_SHLIBDEPS_WORK}/debian)
file(WRITE ${CPACK_HORALUX_SHLIBDEPS_WORK}/debian/control "")
while(HORALUX_SHLIBDEPS_FILES)
  list(POP_FRONT HORALUX_SHLIBDEPS_FILES component binary)
  execute_process(COMMAND dpkg-shlibdeps -O "-e${binary}"
                  WORKING_DIRECTORY ${CPACK_HORALUX_SHLIBDEPS_WORK}
                  OUTPUT_VARIABLE depends ERROR_VARIABLE errors RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps -O -e${binary} failed: ${errors}")
  endif()
  set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endwhile()
