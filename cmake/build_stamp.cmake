# Writes build_stamp.h with the build's date and time and the building machine's
# name. The time is SOURCE_DATE_EPOCH when that is set (string(TIMESTAMP) reads it),
# so that a build can be reproduced byte for byte. The file is rewritten only when
# its content changes.
string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
cmake_host_system_information(RESULT built_on QUERY HOSTNAME)
set(content "#define HORALUX_BUILD_TIME \"${build_time}\"\n#define HORALUX_BUILT_ON \"${built_on}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
