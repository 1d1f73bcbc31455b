#!/usr/bin/env bash
# Usage: tools/ci/check_install.sh BUILD_DIR
# Installs the build into a temporary prefix and runs the installed command
# from another temporary directory: with the prefix's bin/ on PATH the
# banner and usage line, a text translation, a worksheet translation and
# the listings of both worksheets, all compared byte for byte with what the
# build tree's own bin/keyswap writes for the same bundled examples; then
# with an empty environment, through a link, in German, and the installed
# example script.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
source tools/ci/installed_command.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" >/dev/null
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

check_installed_command "$prefix" "$build/bin" "$scratch/runs"
echo "check_install: installed command works from $prefix/bin"
