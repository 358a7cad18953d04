#!/bin/sh
# The release as a panel builder gets it: tools/release packs the tree as it
# stands (twice, to the same bytes), refuses a clone with a file not
# committed and packs it clean; the package, unpacked into a fresh
# folder, passes its own SHA256SUMS, which lists every file; the Windows
# bench prints the release's version and loads, installs and runs every
# module from the unpacked folder under the packed layout, with no problem;
# the install guide names each module's gauge and background size as the
# modules and their bitmaps have them; the page's archive shows the version
# and carries notices; no file of either holds a build path.
#
#   release_test.sh SOURCE BUILD       (BUILD: the folder of the build trees)
set -eu
root=$1 build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zanth-release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
problem() {
  echo "release_test: $*" >&2
  status=1
}

version=$(cat "$build/win32/version/version.txt")
ZANTH_BUILD="$build" "$root/tools/release" --working-tree "$scratch/dist" >"$scratch/release.log" 2>&1 ||
  { cat "$scratch/release.log" >&2; exit 1; }
ZANTH_BUILD="$build" "$root/tools/release" --working-tree "$scratch/again" >/dev/null 2>&1 ||
  problem "a second tools/release failed"
for file in "zanth-trijet-$version.zip" "zanth-trijet-page-$version.tar.gz" SHA256SUMS; do
  cmp -s "$scratch/dist/$file" "$scratch/again/$file" || problem "$file packed twice differs"
done
(cd "$scratch/dist" && sha256sum --quiet --strict -c SHA256SUMS) || problem "dist/SHA256SUMS does not match the archives"

# From a clone of the last commit: refused while a file is not committed,
# packed once the tree is clean.
git clone -q --shared "$root" "$scratch/clone"
touch "$scratch/clone/stray"
if ZANTH_BUILD="$build" "$scratch/clone/tools/release" >"$scratch/dirty.log" 2>&1; then
  problem "tools/release packed a tree with a file not committed"
fi
grep -q "changes not committed" "$scratch/dirty.log" || problem "tools/release refused a changed tree without saying why: $(cat "$scratch/dirty.log")"
rm "$scratch/clone/stray"
ZANTH_BUILD="$build" "$scratch/clone/tools/release" >"$scratch/clean.log" 2>&1 ||
  problem "tools/release failed on a clean clone: $(cat "$scratch/clean.log")"
[ -s "$scratch/clone/dist/zanth-trijet-$version.zip" ] && [ -s "$scratch/clone/dist/zanth-trijet-page-$version.tar.gz" ] ||
  problem "tools/release on a clean clone wrote no archives"

# The package, in a fresh folder.
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && unzip -q "$scratch/dist/zanth-trijet-$version.zip")
pkg="$scratch/unpacked/zanth-trijet-$version"
[ -d "$pkg" ] || { problem "the zip holds no zanth-trijet-$version/"; exit 1; }
(cd "$pkg" && sha256sum --quiet --strict -c SHA256SUMS) || problem "the package's files do not match its SHA256SUMS"
(cd "$pkg" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/files"
sed 's/^[0-9a-f]*  //' "$pkg/SHA256SUMS" | LC_ALL=C sort >"$scratch/summed"
cmp -s "$scratch/files" "$scratch/summed" || problem "SHA256SUMS does not list every file of the package"
for file in LICENSE CHANGELOG.md docs/install.md panel/trijet.toml panel/panel-day.png panel/panel-night.png; do
  [ -s "$pkg/$file" ] || problem "the package has no $file"
done
modules=$(sed -n 's/^module = "\(.*\)"$/\1/p' "$pkg/panel/trijet.toml" | LC_ALL=C sort)
[ "$(ls "$pkg/gauges" | LC_ALL=C sort)" = "$(echo "$modules" | sed 's/$/.gau/')" ] ||
  problem "gauges/ holds $(ls "$pkg/gauges" | tr '\n' ' ')instead of the layout's sixteen"

# The Windows bench, from the unpacked folder.
bench="$build/win32/bench/bench.exe"
[ "$(wine "$bench" --version 2>"$scratch/version.err" | tr -d "\r")" = "bench $version" ] || problem "bench.exe --version is not bench $version"
if ! (cd "$pkg" && wine "$bench" --panel panel/trijet.toml --modules gauges) >"$scratch/run.txt" 2>&1; then
  problem "the Windows bench failed on the package:"
  cat "$scratch/run.txt" >&2
fi
tr -d '\r' <"$scratch/run.txt" >"$scratch/run"
grep '^problem' "$scratch/run" >&2 && problem "the Windows bench reports problems"
for module in $modules; do
  gauge=$(sed -n "s/^$module \"\(.*\)\"\$/\1/p" "$scratch/run")
  [ -n "$gauge" ] || { problem "$module: not run by the Windows bench"; continue; }
  size=$(awk -F'\t' '$1 == "0x1000" { print $2 " x " $3 }' "$build/native/bitmaps/$module/bitmaps.tsv")
  grep -q -F "| ![$module](gauges/$module.png) | \`$module.gau\` | \`$gauge\` | $size |" "$pkg/docs/install.md" ||
    problem "docs/install.md has no row for $module.gau with gauge $gauge and background $size"
  [ -s "$pkg/docs/gauges/$module.png" ] || problem "the package has no picture of $module"
done

# The page.
mkdir "$scratch/page"
tar -C "$scratch/page" -xzf "$scratch/dist/zanth-trijet-page-$version.tar.gz"
site="$scratch/page/zanth-trijet-page-$version"
grep -q -F "Zanth Trijet Panel $version" "$site/index.html" || problem "the page's index.html does not show $version"
[ -s "$site/LICENSE" ] && [ -n "$(ls "$site/NOTICES" 2>/dev/null)" ] || problem "the page carries no LICENSE or no NOTICES"
for module in $modules; do
  [ -s "$site/modules/$module.wasm" ] || problem "the page has no modules/$module.wasm"
done

# No build path in anything shipped.
for folder in "$root" "$build" "$scratch"; do
  found=$(grep -r -l -F "$folder" "$pkg" "$site" || true)
  [ -z "$found" ] || problem "files that hold the path $folder: $found"
done

[ "$status" = 0 ] && echo "release_test: zanth-trijet-$version packed, checked and run from a fresh folder"
exit "$status"
