# shellcheck shell=bash
# fuzz/run against a build of stand-in targets: the seconds are checked
# before anything runs, and each target's row is printed as it ends.
source "$(dirname "$0")/lib.sh"
build=$SCRATCH/build
mkdir -p "$build/fuzz"
printf '%s\n' fast_fuzzer slow_fuzzer bad_fuzzer > "$build/fuzz/targets.txt"
# A stand-in for a libFuzzer target: notes the time limit it was given; the
# slow one ends only once the fast one's row is out (or fails after 20 s).
for target in fast_fuzzer slow_fuzzer bad_fuzzer; do
  cat > "$build/fuzz/$target" <<'TARGET'
#!/usr/bin/env bash
name=$(basename "$0")
for a; do case $a in -max_total_time=*) echo "$name ${a#*=}" >> "$FAKE_RUNS" ;; esac; done
case $name in
  slow_fuzzer)
    for _ in $(seq 200); do grep -q '^fast_fuzzer ' "$FAKE_OUT" && break; sleep 0.1; done
    grep -q '^fast_fuzzer ' "$FAKE_OUT" || exit 1 ;;
  bad_fuzzer) echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"; exit 1 ;;
esac
echo "stat::number_of_executed_units: 42"
echo "stat::average_exec_per_sec:     7"
TARGET
  chmod +x "$build/fuzz/$target"
done
export ZANTH_FUZZ_BUILD=$build FAKE_RUNS=$SCRATCH/runs FAKE_OUT=$SCRATCH/out

# Wrong seconds: one line, status 2, no target started.
cases=(
  "fast_fuzzer|fuzz/run: fast_fuzzer is a target; the seconds come first: fuzz/run [SECONDS] [TARGET...]"
  "abc|fuzz/run: the seconds must be a whole number above 0, not 'abc': fuzz/run [SECONDS] [TARGET...]"
  "0|fuzz/run: the seconds must be a whole number above 0, not '0': fuzz/run [SECONDS] [TARGET...]"
  "-3|fuzz/run: the seconds must be a whole number above 0, not '-3': fuzz/run [SECONDS] [TARGET...]"
  "1.5|fuzz/run: the seconds must be a whole number above 0, not '1.5': fuzz/run [SECONDS] [TARGET...]"
  "|fuzz/run: the seconds must be a whole number above 0, not '': fuzz/run [SECONDS] [TARGET...]"
)
for case in "${cases[@]}"; do
  arg=${case%%|*}
  rm -f "$FAKE_RUNS"
  err=$("$root/fuzz/run" "$arg" fast_fuzzer 2>&1 >/dev/null)
  expect_eq "fuzz/run '$arg': status" 2 $?
  expect_eq "fuzz/run '$arg': message" "${case#*|}" "$err"
  [ ! -e "$FAKE_RUNS" ] || fail "fuzz/run '$arg' started a target: $(cat "$FAKE_RUNS")"
done
err=$(FUZZ_JOBS=x "$root/fuzz/run" 1 fast_fuzzer 2>&1 >/dev/null)
expect_eq "FUZZ_JOBS=x: status" 2 $?
expect_eq "FUZZ_JOBS=x: message" "fuzz/run: FUZZ_JOBS must be a whole number above 0, not 'x'" "$err"

# Streamed: the slow target sees the fast one's row before it ends.
rm -f "$FAKE_RUNS"
ZANTH_PROGRESS=plain FUZZ_JOBS=2 "$root/fuzz/run" 7 slow_fuzzer fast_fuzzer > "$FAKE_OUT" 2> "$SCRATCH/err"
expect_eq "two targets: status" 0 $?
expect_match "two targets: the fast row first" $'^target .*\nfast_fuzzer +ok +7 +42 +0\nslow_fuzzer +ok +7 +42 +0$' "$(cat "$FAKE_OUT")"
expect_eq "two targets: the seconds given" $'fast_fuzzer 7\nslow_fuzzer 7' "$(sort "$FAKE_RUNS")"
expect_match "two targets: plain progress lines" "fuzz/run: 2 targets ended, none failed" "$(cat "$SCRATCH/err")"

# A failed target: its row and the lines of its log that say why.
FUZZ_TABLE=$SCRATCH/table ZANTH_PROGRESS=plain "$root/fuzz/run" 1 bad_fuzzer > "$FAKE_OUT" 2>/dev/null
expect_eq "a failed target: status" 1 $?
expect_match "a failed target: its row" $'bad_fuzzer +FAILED +- +- +0\n    ==1==ERROR: AddressSanitizer' "$(cat "$FAKE_OUT")"
expect_eq "a failed target: FUZZ_TABLE's copy" "$(cat "$FAKE_OUT")" "$(cat "$SCRATCH/table")"
finish
