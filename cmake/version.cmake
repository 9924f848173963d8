# horalux_fact(NAME VARIABLE): sets VARIABLE to the text of the definition
# HORALUX_NAME in include/horalux/version.h, where the project's facts are stated
# once for the code, the version resource and the build alike. A change to the
# file configures the build again.
function(horalux_fact name variable)
  set(header ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../include/horalux/version.h)
  file(STRINGS ${header} line REGEX "^#define HORALUX_${name} ")
  if(NOT line MATCHES "^#define HORALUX_${name} \"([^\"]*)\"$")
    message(FATAL_ERROR "include/horalux/version.h defines no text HORALUX_${name}")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
