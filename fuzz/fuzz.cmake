# The libFuzzer targets (clang), with AddressSanitizer and UndefinedBehaviorSanitizer:
# the whole call, the date-time parser, the padding clause and input formats, each on the test
# platform and the capturing host, the zone rules, and the library's C interface. fuzz/run
# builds and runs them.
set(HORALUX_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
foreach(target horalux_core horalux_plugin host_core horalux_platform_native horalux_test_platform
               horalux_zone_native horalux_library_objects)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link ${HORALUX_FUZZ_SANITIZERS})
endforeach()
target_link_options(horalux-host PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

foreach(name call parser padding reader)
  add_executable(fuzz_${name} fuzz/${name}_fuzzer.cpp tests/support/host_capture.cpp host/wide_format.cpp)
  target_link_libraries(fuzz_${name} PRIVATE horalux_plugin horalux_core horalux_platform_native
                                             horalux_test_platform)
  target_include_directories(fuzz_${name} PRIVATE include ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${HORALUX_FUZZ_SANITIZERS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()

# The zone rules of the tool's platform, which read zone files and TZ texts.
add_executable(fuzz_zone fuzz/zone_fuzzer.cpp platform/zone_rules.cpp)
target_include_directories(fuzz_zone PRIVATE include ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_zone PRIVATE -fsanitize=fuzzer ${HORALUX_FUZZ_SANITIZERS})
target_link_options(fuzz_zone PRIVATE -fsanitize=fuzzer,address,undefined)

# The C interface in contexts of real zones, over the C library's platform: its
# calls, and its writers and readers made once.
foreach(name library prepared)
  add_executable(fuzz_${name} fuzz/${name}_fuzzer.cpp)
  target_link_libraries(fuzz_${name} PRIVATE horalux_library_objects horalux_core horalux_platform_native
                                              horalux_zone_native)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${HORALUX_FUZZ_SANITIZERS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
