# shellcheck shell=bash
# The summary's failed tests, from the logs each kind of suite writes.
source "$(dirname "$0")/lib.sh"
source "$root/tools/suite_report.sh"

cat > "$SCRATCH/ctest.log" <<'LOG'
      Start  1: zanth_tests
1/3 Test  #1: zanth_tests ......................***Failed    3.21 sec
[ RUN      ] Generator.DrawsListedBitmapsAndTakesHandMadeOnes
[  FAILED  ] Generator.DrawsListedBitmapsAndTakesHandMadeOnes (12 ms)
[  FAILED  ] Modules/ShippedModule.Size/3, where GetParam() = "zanth_engine" (1 ms)
[  FAILED  ] 2 tests, listed below:
[  FAILED  ] Generator.DrawsListedBitmapsAndTakesHandMadeOnes
[  FAILED  ] Modules/ShippedModule.Size/3, where GetParam() = "zanth_engine"
 2 FAILED TESTS
2/3 Test  #2: quiet_compares ...................***Failed    0.01 sec
3/3 Test  #3: load_check.zanth_api .............   Passed    0.20 sec

67% tests passed, 2 tests failed out of 3

The following tests FAILED:
	  1 - zanth_tests (Failed)
	  2 - quiet_compares (Failed)
	  4 - load_check.zanth_fd (SEGFAULT)
Errors while running CTest
LOG
expect_eq "ctest and GoogleTest" \
  "Generator.DrawsListedBitmapsAndTakesHandMadeOnes
Modules/ShippedModule.Size/3
zanth_tests (Failed)
quiet_compares (Failed)
load_check.zanth_fd (SEGFAULT)" "$(failed_tests "$SCRATCH/ctest.log")"

cat > "$SCRATCH/tap.log" <<'LOG'
# Subtest: the page draws
    # Subtest: a click
    not ok 1 - a click moves the knob
    ok 2 - a key
not ok 1 - the page draws
ok 2 - /work/tests/web/loader_test.mjs
LOG
expect_eq "node's report" $'a click moves the knob\nthe page draws' "$(failed_tests "$SCRATCH/tap.log")"

cat > "$SCRATCH/fuzz.log" <<'LOG'
target                       status     exec/s     runs corpus
zanth_api_fuzzer                 ok       3100    24800    120
zanth_engine_fuzzer          FAILED          -        -     88
    ==1==ERROR: AddressSanitizer: heap-buffer-overflow
LOG
expect_eq "a fuzz run" "zanth_engine_fuzzer" "$(failed_tests "$SCRATCH/fuzz.log")"
expect_eq "a log with no failure" "" "$(failed_tests "$SCRATCH/ctest.log" | grep -c Passed | sed 's/^0$//')"
finish
