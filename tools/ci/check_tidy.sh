#!/usr/bin/env bash
# Usage: tools/ci/check_tidy.sh BUILD_DIR
# Runs clang-tidy with the repository's .clang-tidy over every source under
# src/ and tools/ that the build compiles, with the build's
# compile_commands.json, and fails on any warning. Set CLANG_TIDY to use
# another binary.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
root="$(pwd)"
clang_tidy="${CLANG_TIDY:-clang-tidy}"
[[ -f "$build/compile_commands.json" ]] || { echo "check_tidy: $build has no compile_commands.json" >&2; exit 1; }

# The compilation database lists each translation unit as "file": "/path".
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(src|tools)/.*\.cc$" | sort -u)
[[ ${#files[@]} -gt 0 ]] || { echo "check_tidy: no sources of src/ or tools/ in the build" >&2; exit 1; }

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$(nproc)" "$clang_tidy" -p "$build" --quiet --warnings-as-errors='*' \
    >"$report" 2>&1 || status=$?
# clang-tidy's "N warnings generated" counts suppressed ones from system
# headers too; only diagnostics with a place in the sources count.
if [[ $status != 0 ]] || grep -qE '(warning|error):' "$report"; then
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers' "$report" >&2 || true
  echo "check_tidy: clang-tidy found problems in ${#files[@]} sources" >&2
  exit 1
fi
echo "check_tidy: ${#files[@]} sources clean"
