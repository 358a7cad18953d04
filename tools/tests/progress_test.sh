# shellcheck shell=bash
# The progress helper: on a terminal one line redrawn in place, with the
# time left; plain lines only for what stays otherwise.
source "$(dirname "$0")/lib.sh"

# Sourced afresh for each form, with a clock that stands still but when set.
run_form() {
  ZANTH_PROGRESS=$1 COLUMNS=200 bash -c '
    source "$0/tools/progress.sh"
    now=100
    progress_now() { echo "$now"; }
    progress_begin build
    now=120
    progress_line 2 10 "thing"
    progress_out "a row"
    progress_line 4 10 "" 7
    progress_line 5 10 "" "?"
    progress_note "half way"
    progress_end' "$root" 2> "$SCRATCH/err" > "$SCRATCH/out"
}

run_form tty
expect_eq "terminal: the tool's own output" "a row" "$(cat "$SCRATCH/out")"
expect_eq "terminal: the line in place" \
  $'\r\e[Kbuild: 2 of 10, 0:20 elapsed, about 1:20 left (thing)\r\e[Kbuild: 2 of 10, 0:20 elapsed, about 1:20 left (thing)\r\e[Kbuild: 4 of 10, 0:20 elapsed, about 0:07 left\r\e[Kbuild: 5 of 10, 0:20 elapsed\r\e[Kbuild: half way (0:20)\nbuild: 5 of 10, 0:20 elapsed\r\e[K' \
  "$(cat "$SCRATCH/err")"

run_form plain
expect_eq "plain: the tool's own output" "a row" "$(cat "$SCRATCH/out")"
expect_eq "plain: only the line that stays" "build: half way (0:20)" "$(cat "$SCRATCH/err")"

# Not a terminal by default when standard error is a file.
(source "$root/tools/progress.sh" && echo "$progress_tty") 2>/dev/null > "$SCRATCH/form"
expect_eq "a file: plain" 0 "$(cat "$SCRATCH/form")"

clock() { bash -c 'source "$0/tools/progress.sh"; progress_clock "$1"' "$root" "$1"; }
expect_eq "clock: seconds" "0:07" "$(clock 7)"
expect_eq "clock: minutes" "12:05" "$(clock 725)"
expect_eq "clock: hours" "1:00:01" "$(clock 3601)"
finish
