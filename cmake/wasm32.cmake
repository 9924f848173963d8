# Compiling the core for the browser: clang with lld for wasm32, the C++ library's
# headers from Debian's libc++-14-dev-wasm32 and the sysroot of wasi-libc. The
# module links no library at all (no allocator, no C library), so every function
# it needs is the project's own or a WebAssembly instruction.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler checks build a static library: there is no C library to link a
# test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Bulk memory turns copies and fills into single instructions instead of calls
# to memcpy and memset.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti -mbulk-memory")
set(CMAKE_C_FLAGS_INIT "-mbulk-memory")
