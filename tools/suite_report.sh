# shellcheck shell=bash
# The failed tests a suite's log names, one a line, for the summary at the
# end of tools/test: GoogleTest's "[  FAILED  ] Suite.Test" lines, ctest's
# list of failed test programs ("12 - name (Failed)"), node's "not ok N -
# name" lines, and a fuzz run's "<target> FAILED" rows.
#   failed_tests LOG
failed_tests() {
  {
    sed -nE 's/^\[  FAILED  \] ([^ ,]+).*/\1/p' "$1" | grep -vE '^[0-9]+$'
    sed -nE 's/^[[:space:]]+[0-9]+ - (.+) \(([^()]+)\)$/\1 (\2)/p' "$1"
    sed -nE 's/^[[:space:]]*not ok [0-9]+ - (.+)$/\1/p' "$1"
    sed -nE 's/^([A-Za-z0-9_]+_fuzzer) +FAILED( .*)?$/\1/p' "$1"
  } | awk '!seen[$0]++'
}
