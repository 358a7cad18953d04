# The WASI platform as the page's build uses it: programs and modules are
# .wasm files; a module is linked as a position-independent shared object
# (memory and table bases imported, data relocations applied by the
# exported __wasm_call_ctors) with no C library: a gauge calls nothing
# outside itself and the host.
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_SHARED_MODULE_SUFFIX ".wasm")
set(CMAKE_STATIC_LIBRARY_PREFIX "lib")
set(CMAKE_STATIC_LIBRARY_SUFFIX ".a")
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS TRUE)
# The module link flags: WASI-Clang-CXX.cmake, read after the compiler's
# own defaults.
set(ZANTH_WASM_MODULE_LINK_FLAGS "-nostdlib -Wl,--experimental-pic,-shared,--no-entry,--export=__wasm_call_ctors")
