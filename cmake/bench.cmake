# The benchmarks (HORALUX_BENCH): natively one Google Benchmark program that also
# counts instructions under callgrind, and a program that times one library
# context on one thread and on two; for Windows a timing program that loads the
# real Horalux.dll under Wine. bench/run builds and runs them.
if(WIN32)
  # Beside TakeCmd.dll, which Horalux.dll imports; the DLL is loaded from plugins/.
  add_executable(horalux_bench_windows bench/windows_bench.cpp)
  target_include_directories(horalux_bench_windows PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(horalux_bench_windows Horalux TakeCmd)
  if(MINGW)
    target_link_options(horalux_bench_windows PRIVATE -municode)
  endif()
else()
  find_package(benchmark REQUIRED)
  add_executable(horalux_bench bench/native_bench.cpp)
  target_include_directories(horalux_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(horalux_bench PRIVATE horalux_plugin horalux_core horalux_platform_native
                                            horalux_test_platform horalux_zone_native horalux_library_objects
                                            benchmark::benchmark)
  # One library context on one thread and on two, as a program that serves
  # many threads uses it.
  add_executable(horalux_bench_threads bench/library_threads.cpp)
  target_link_libraries(horalux_bench_threads PRIVATE horalux_library_objects horalux_core horalux_platform_native
                                                      horalux_zone_native pthread)
  # Formats read once beside glibc and {fmt}, counted under callgrind.
  find_package(fmt REQUIRED)
  add_executable(horalux_prepared_bench bench/prepared_bench.cpp)
  target_link_libraries(horalux_prepared_bench PRIVATE horalux_library_objects horalux_core horalux_platform_native
                                                     horalux_zone_native fmt::fmt)
endif()
