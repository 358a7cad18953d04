# shellcheck shell=bash
# The Wine prefix the tools run the Windows build in (tools/test,
# tools/benchmarks): one of our own in build/wineprefix, made once under a
# lock (runs started together would race on building it). Wine keeps its
# server's socket in a folder under TMPDIR; every program of this prefix is
# given the same one, build/wine-tmp, so that all of them find the one
# server whatever TMPDIR the rest of the run has.
#
#   wine_prefix ROOT     exports the prefix's settings and makes the prefix
#   in_wine COMMAND...   runs COMMAND (wine, wineserver) with Wine's TMPDIR

wine_prefix() {
  export WINEPREFIX="$1/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine_tmp="$1/build/wine-tmp"
  mkdir -p "$wine_tmp"
  TMPDIR="$wine_tmp" flock "$1/build/wineprefix.lock" bash -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver -w
    fi'
}

in_wine() { TMPDIR="$wine_tmp" "$@"; }
