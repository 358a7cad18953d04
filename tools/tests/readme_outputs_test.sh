# shellcheck shell=bash
# Following the README and its manuals leaves nothing untracked: every
# file their bench commands write (--png, --sheet, --animation, run from the
# repository's root) is one git ignores or one it tracks (the pictures in
# docs/).
source "$(dirname "$0")/lib.sh"
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: nothing to check"; finish; }
outputs=$(cat "$root/README.md" "$root"/docs/*.md | grep -oE -- '--(png|sheet|animation) [^ `$"]+' | awk '{print $2}' | sort -u)
[ -n "$outputs" ] || fail "no --png, --sheet or --animation in README.md or docs/: the check reads nothing"
for path in $outputs; do
  # Standard output, a path outside the checkout, or a placeholder (FILE)
  # writes nothing into it.
  case $path in -|/*|*[!a-z0-9_./-]*) continue ;; esac
  case $path in *.*) ;; *) continue ;; esac
  git -C "$root" check-ignore -q -- "$path" || git -C "$root" ls-files --error-unmatch -- "$path" >/dev/null 2>&1 ||
    fail "the README or docs/ write $path, which git would list as untracked"
done
# And a picture elsewhere is still seen.
git -C "$root" check-ignore -q -- gauges/sticker/new.png && fail "gauges/sticker/new.png is ignored too"
finish
