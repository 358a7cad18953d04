# The two instrumented builds, both with clang: the fuzz targets (libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer everywhere, the
# gauges' code instrumented for the fuzzer's coverage) and the coverage build (the tests
# and the fuzz targets' corpus, measured with source-based coverage). Set
# before any target is made, so that the flags reach every one.
option(ZANTH_FUZZ "Build the fuzz targets (clang, libFuzzer, ASan, UBSan)" OFF)
option(ZANTH_COVERAGE "Build for source-based coverage (clang): the tests and the fuzz corpus replay" OFF)

if(ZANTH_FUZZ OR ZANTH_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZANTH_FUZZ and ZANTH_COVERAGE need clang (CXX=clang++-14)")
  endif()
  if(ZANTH_FUZZ AND ZANTH_COVERAGE)
    message(FATAL_ERROR "ZANTH_FUZZ and ZANTH_COVERAGE are two builds")
  endif()
endif()
if(ZANTH_FUZZ)
  # The fuzzer's coverage instrumentation goes to the gauges' code alone
  # (fuzz/CMakeLists.txt): the host's own branches would only dilute it.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined;-fno-sanitize-recover=all;-fno-omit-frame-pointer;-g>")
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZANTH_COVERAGE)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fprofile-instr-generate;-fcoverage-mapping>")
  add_link_options(-fprofile-instr-generate)
endif()
