# shellcheck shell=bash
# A missing step named in one line: the install step for a missing program
# or npm package, the build for a missing build tree; and the tools that
# check their arguments before any long work.
source "$(dirname "$0")/lib.sh"
source "$root/tools/require.sh"

web=$SCRATCH/web
mkdir -p "$web"
echo '{"dependencies": {"playwright-core": "1.0.0"}}' > "$web/package.json"
err=$( (require_node_packages tools/test "$web") 2>&1)
expect_eq "no npm package: status" 1 $?
expect_eq "no npm package: message" \
  "tools/test: the page's tests lack the npm package playwright-core (${web#"$root/"}/node_modules): run tools/install-deps" "$err"
mkdir -p "$web/node_modules/playwright-core" && echo '{}' > "$web/node_modules/playwright-core/package.json"
err=$( (require_node_packages tools/test "$web") 2>&1)
expect_eq "npm package installed" "0 " "$? $err"

err=$( (require_commands tools/coverage sh zanth-no-such-program) 2>&1)
expect_eq "no program: status" 1 $?
expect_eq "no program: message" "tools/coverage: zanth-no-such-program is not installed: run tools/install-deps" "$err"

err=$( (require_build tools/test "$SCRATCH/build/native") 2>&1)
expect_eq "no build: status" 1 $?
expect_eq "no build: message" "tools/test: no build in $SCRATCH/build/native: run tools/build" "$err"

# Wrong arguments refused before any work.
cases=(
  "2|tools/coverage: gauges/nope.cpp: no such file|$root/tools/coverage --show gauges/nope.cpp"
  "2|tools/coverage: --show needs a file: tools/coverage [--show FILE...]|$root/tools/coverage --show"
  "2|tools/coverage: unknown argument --shwo: tools/coverage [--show FILE...]|$root/tools/coverage --shwo x"
  "2|tools/test: FUZZ_SECONDS must be a whole number of seconds (0 leaves the fuzzing out), not 'ten'|env FUZZ_SECONDS=ten $root/tools/test"
)
for case in "${cases[@]}"; do
  IFS='|' read -r status message command <<<"$case"
  err=$($command 2>&1 >/dev/null)
  expect_eq "$command: status" "$status" $?
  expect_eq "$command: message" "$message" "$err"
done
finish
