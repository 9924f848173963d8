# Writes build_stamp.h with the build's date and time and the building machine's
# name. The time is SOURCE_DATE_EPOCH when that is set (string(TIMESTAMP) reads it),
# so that a build can be reproduced byte for byte. It runs when a source of the
# DLL has changed, and always writes the file, so that the build sees it as new.
string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
cmake_host_system_information(RESULT built_on QUERY HOSTNAME)
set(content "#define HORALUX_BUILD_TIME \"${build_time}\"\n#define HORALUX_BUILT_ON \"${built_on}\"\n")
file(WRITE "${OUTPUT}" "${content}")
