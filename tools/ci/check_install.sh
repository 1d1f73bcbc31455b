#!/usr/bin/env bash
# Usage: tools/ci/check_install.sh BUILD_DIR
# Installs the build into a temporary prefix and runs the installed command
# from another temporary directory with only that prefix's bin/ on PATH: the
# banner and usage line, a text translation, a worksheet translation and
# the listings of both worksheets, all compared byte for byte with what the
# build tree's own bin/keyswap writes for the same bundled examples.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
source tools/ci/installed_command.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" --target keyswap keyswap-catalogue keyswap_messages >/dev/null
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for page in keyswap.1 keyswap-catalogue.1; do
  [[ -f "$prefix/share/man/man1/$page" ]] || fail "not installed: share/man/man1/$page"
done
check_installed_command "$prefix/bin" "$prefix/share/doc/keyswap" "$build/bin" "$scratch/runs"
echo "check_install: installed command works from $prefix/bin"
