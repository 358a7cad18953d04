#!/bin/sh
# Every include of a bench stage names a stage it may use: the stages below
# it (bench/CMakeLists.txt), the frame and the artwork kit. Prints each
# include that reaches up or sideways, and fails when there is one.
#   stage_includes.sh BENCH_DIR
bench=$1
allowed() {
  case $1 in
    host) echo "host frame art" ;;
    aircraft) echo "aircraft host frame art" ;;
    scene) echo "scene host frame art" ;;
    inspect) echo "inspect host frame art" ;;
    check) echo "check inspect host frame art" ;;
    session) echo "session aircraft host frame art" ;;
    render) echo "render session scene aircraft host frame art" ;;
    page) echo "page session scene aircraft host frame art" ;;
    window) echo "window render session scene aircraft host frame art" ;;
    cli) echo "cli window render check inspect session scene aircraft host frame art" ;;
  esac
}
status=0
for dir in "$bench"/*/; do
  stage=$(basename "$dir")
  ok=$(allowed "$stage")
  if [ -z "$ok" ]; then
    echo "stage_includes: $stage is no stage this check knows; add it with the stages it may use"
    status=1
    continue
  fi
  for file in "$dir"*.h "$dir"*.cpp; do
    [ -f "$file" ] || continue
    for target in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
      case $target in
        zanth_version.h) continue ;;  # written by the build: the project's version
        */*) reached=${target%%/*} ;;
        *) echo "$file: #include \"$target\" names no stage"; status=1; continue ;;
      esac
      case " $ok " in
        *" $reached "*) ;;
        *) echo "$file: #include \"$target\": $stage may not use $reached"; status=1 ;;
      esac
    done
  done
done
exit $status
