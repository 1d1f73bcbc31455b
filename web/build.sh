#!/usr/bin/env bash
# Builds the browser page: keyswap's core with emscripten into the folder
# BUILD_DIR (default build/web), then the one page BUILD_DIR/keyswap.html.
# Needs Debian's emscripten and node, and the page's node packages
# (`npm ci` in web/).
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$web/../build/web}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
# emscripten's optimizer finds Debian's acorn there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ ! -d "$web/node_modules" ]; then
  echo "build.sh: the page's node packages are missing: run 'npm ci' in $web" >&2
  exit 1
fi
emcmake cmake -S "$web" -B "$build/core" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/core"
node "$web/build/bundle.mjs" "$build/core/keyswap_core.js" "$build/keyswap.html"
