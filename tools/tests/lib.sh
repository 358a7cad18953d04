# shellcheck shell=bash
# What the tools' tests share: the repository's root, and checks that name
# the case and what differed, and make the test fail at its end.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
# expect_match WHAT EXTENDED_REGEX ACTUAL
expect_match() {
  [[ $3 =~ $2 ]] || fail "$1: expected a match of [$2], got [$3]"
}
finish() { exit $((failures > 0)); }
