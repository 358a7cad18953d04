#!/bin/sh
# Two clean builds of one module, in two fresh folders of different names,
# at different times and under different SOURCE_DATE_EPOCH and TZ, give the
# same bytes, and the same as the module of the tree that runs this test.
#
#   reproducible_module.sh CMAKE GENERATOR SOURCE TOOLCHAIN BITMAPS GTEST MODULE BUILT
set -eu
cmake=$1 generator=$2 source=$3 toolchain=$4 bitmaps=$5 gtest=$6 module=$7 built=$8
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zanth-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# build FOLDER EPOCH ZONE: a fresh tree configured as tools/build configures
# the Windows one, and the module alone built in it.
build() {
  SOURCE_DATE_EPOCH=$2 TZ=$3 "$cmake" -G "$generator" -S "$source" -B "$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZANTH_BITMAP_DIR="$bitmaps" -DZANTH_GTEST_PREFIX="$gtest" \
    >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
  SOURCE_DATE_EPOCH=$2 TZ=$3 "$cmake" --build "$1" --target "$module" >>"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
}
build "$scratch/a" 1 UTC
sleep 1
build "$scratch/second-folder-with-a-longer-name" 1700000000 Pacific/Auckland

first="$scratch/a/modules/$module.gau"
second="$scratch/second-folder-with-a-longer-name/modules/$module.gau"
status=0
for other in "$second" "$built"; do
  if ! cmp "$first" "$other"; then
    echo "reproducible_module: $first and $other differ" >&2
    status=1
  fi
done
# No build folder's name is inside.
for folder in "$scratch" "$source" "$(dirname "$(dirname "$built")")"; do
  if grep -q -F "$folder" "$first"; then
    echo "reproducible_module: $module.gau holds the path $folder" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "reproducible_module: $module.gau built twice, byte for byte the same ($(wc -c <"$first") bytes)"
exit "$status"
