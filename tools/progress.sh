# shellcheck shell=bash
# What a long-running tool is doing and how far it is, on standard error.
# Sourced by the tools (fuzz/run, tools/test, tools/coverage,
# tools/benchmarks):
#
#   progress_begin LABEL        starts the clock
#   progress_line DONE TOTAL [NOTE [LEFT]]
#                               on a terminal, the line updating in place:
#                               DONE of TOTAL, elapsed, and the time left
#                               (LEFT seconds if given, else estimated from
#                               the pace so far; none before the first is
#                               done, nor when LEFT is "?", for steps of
#                               lengths too unlike); nothing when not a
#                               terminal
#   progress_note TEXT          a line that stays, on a terminal or not
#   progress_out TEXT           a line of the tool's own output (standard
#                               output), printed under the line in place
#   progress_end                clears the line on a terminal
#
# ZANTH_PROGRESS=tty or =plain chooses the form; by default a terminal on
# standard error gets the line in place, anything else plain lines.

progress_label=""
progress_start=0
progress_shown=""
case "${ZANTH_PROGRESS:-}" in
  tty) progress_tty=1 ;;
  plain) progress_tty=0 ;;
  *) if [ -t 2 ]; then progress_tty=1; else progress_tty=0; fi ;;
esac

# Whole seconds as m:ss, or h:mm:ss from an hour.
progress_clock() {
  local s=$1
  if [ "$s" -ge 3600 ]; then
    printf '%d:%02d:%02d' $((s / 3600)) $((s % 3600 / 60)) $((s % 60))
  else
    printf '%d:%02d' $((s / 60)) $((s % 60))
  fi
}

# The clock, in whole seconds (a test puts a clock of its own in its place).
progress_now() { echo "$SECONDS"; }
progress_elapsed() { echo $(($(progress_now) - progress_start)); }

progress_begin() {
  progress_label=$1
  progress_start=$(progress_now)
  progress_shown=""
}

progress_line() {
  [ "$progress_tty" = 1 ] || return 0
  local done=$1 total=$2 note=${3:-} left=${4:-} elapsed
  elapsed=$(progress_elapsed)
  if [ "$left" = "?" ]; then
    left=""
  elif [ -z "$left" ] && [ "$done" -gt 0 ] && [ "$total" -ge "$done" ]; then
    left=$((elapsed * (total - done) / done))
  fi
  local text="$progress_label: $done of $total, $(progress_clock "$elapsed") elapsed"
  [ -n "$left" ] && text+=", about $(progress_clock "$left") left"
  [ -n "$note" ] && text+=" ($note)"
  local width=${COLUMNS:-$(tput cols 2>/dev/null || echo 80)}
  [ "${#text}" -lt "$width" ] || text=${text:0:$((width - 1))}
  progress_shown=$text
  printf '\r\033[K%s' "$text" >&2
}

progress_note() {
  local text="$progress_label: $1 ($(progress_clock "$(progress_elapsed)"))"
  if [ "$progress_tty" = 1 ]; then
    printf '\r\033[K%s\n' "$text" >&2
    [ -n "$progress_shown" ] && printf '%s' "$progress_shown" >&2
  else
    printf '%s\n' "$text" >&2
  fi
  return 0
}

progress_out() {
  if [ "$progress_tty" = 1 ] && [ -n "$progress_shown" ]; then
    printf '\r\033[K' >&2
    printf '%s\n' "$1"
    printf '%s' "$progress_shown" >&2
  else
    printf '%s\n' "$1"
  fi
}

progress_end() {
  if [ "$progress_tty" = 1 ] && [ -n "$progress_shown" ]; then printf '\r\033[K' >&2; fi
  progress_shown=""
}
