# How test programs are built and run.
#
# zanth_test_program(<target> [PRECOMPILE <headers...>])
#   Test sources compile at -Og with line tables only: tests are compiled in
#   every tree and run once, so their compile time counts more than their
#   speed, and -Og keeps them debuggable. The headers every source includes
#   (GoogleTest's above all) are precompiled once per program.
#
# zanth_add_test_shards(<target> <shards> [ENVIRONMENT <var=value...>])
#   Runs a GoogleTest program as <shards> processes, each a share of the
#   tests (GoogleTest's own sharding): a few processes spread a suite over
#   the cores without starting one process per test.

function(zanth_test_program target)
  cmake_parse_arguments(T "" "" "PRECOMPILE" ${ARGN})
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-Og;-g1>")
  if(T_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${T_PRECOMPILE})
  endif()
endfunction()

function(zanth_add_test_shards target shards)
  cmake_parse_arguments(T "" "" "ENVIRONMENT" ${ARGN})
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${target}.shard${i} COMMAND ${target})
    set_tests_properties(${target}.shard${i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i};${T_ENVIRONMENT}")
  endforeach()
endfunction()
