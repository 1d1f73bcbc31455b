#!/usr/bin/env bash
# Usage: tools/ci/check_wasm.sh NATIVE_BUILD_DIR
# Builds the core and its interface as WebAssembly (preset wasm, Debian's
# emscripten) and runs the interface's check under node; then compares it
# with the native build: the check's lines (statuses, counts, output
# hashes) must be the same, and the example's translations and listing it
# writes must be byte for byte what the native keyswap command writes.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 NATIVE_BUILD_DIR" >&2; exit 2; }
native="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
root="$(pwd)"
# emscripten's optimizer finds Debian's acorn only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --workflow --preset test-wasm >"$scratch/wasm.log" 2>&1 || {
  cat "$scratch/wasm.log" >&2
  exit 1
}
cmake --build "$native" --target api_check keyswap >/dev/null

mkdir -p "$scratch/wasm" "$scratch/native"
node build/wasm/tests/core/api_check.js "$root/examples" "$scratch/wasm" >"$scratch/wasm.txt"
"$native/tests/core/api_check" "$root/examples" "$scratch/native" >"$scratch/native.txt"
diff -u "$scratch/native.txt" "$scratch/wasm.txt"

# What the command writes for the same example files.
work="$scratch/command"
mkdir -p "$work"
cp examples/macros.wsf examples/letter.txt examples/english.dic examples/german.dic "$work"
(
  cd "$work"
  "$native/bin/keyswap" macros.wsf macros-de.wsf english.dic german.dic >/dev/null
  "$native/bin/keyswap" -letter.txt letter-de.txt english.dic german.dic >/dev/null
  "$native/bin/keyswap" macros.wsf >/dev/null
)
cmp "$work/macros-de.wsf" "$scratch/wasm/macros.wsf"
cmp "$work/letter-de.txt" "$scratch/wasm/letter.txt"
cmp "$work/macros.lst" "$scratch/wasm/macros.lst"
echo "check_wasm: the WebAssembly core writes what keyswap writes ($(wc -c <build/wasm/tests/core/api_check.js) bytes of JavaScript)"
