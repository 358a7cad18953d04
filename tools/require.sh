# shellcheck shell=bash
# The one line a tool prints when a step before it was not taken: sourced by
# the tools, which name what they need before they start.
#
#   require_commands TOOL COMMAND...   each COMMAND on PATH, else "run tools/install-deps"
#   require_node_packages TOOL [DIR]   the npm packages of DIR's package.json (default
#                                      tests/web, the page's tests) installed in it
#   require_build TOOL TREE...         each build tree configured, else "run tools/build"

require_commands() {
  local tool=$1 command
  shift
  for command in "$@"; do
    if ! command -v "$command" >/dev/null 2>&1; then
      echo "$tool: $command is not installed: run tools/install-deps" >&2
      exit 1
    fi
  done
}

require_node_packages() {
  local tool=$1 root web
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  web=${2:-$root/tests/web}
  require_commands "$tool" node
  local package
  for package in $(node -e 'console.log(Object.keys(require(process.argv[1]).dependencies ?? {}).join(" "))' \
                     "$web/package.json"); do
    if [ ! -f "$web/node_modules/$package/package.json" ]; then
      echo "$tool: the page's tests lack the npm package $package (${web#"$root/"}/node_modules): run tools/install-deps" >&2
      exit 1
    fi
  done
}

require_build() {
  local tool=$1 tree
  shift
  for tree in "$@"; do
    if [ ! -f "$tree/CMakeCache.txt" ]; then
      echo "$tool: no build in $tree: run tools/build" >&2
      exit 1
    fi
  done
}
