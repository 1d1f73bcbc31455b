#!/usr/bin/env bash
# Usage: tools/ci/check_format.sh
# Fails, listing the files, when clang-format with the repository's
# .clang-format would change any C++ source or header under src, tests,
# tools, fuzz, bench or web. Set CLANG_FORMAT to use another binary.
set -euo pipefail
cd "$(dirname "$0")/../.."
clang_format="${CLANG_FORMAT:-clang-format}"

mapfile -t files < <(find src tests tools fuzz bench web -path web/node_modules -prune -o -type f \( -name '*.cc' -o -name '*.h' \) -print 2>/dev/null | sort)
[[ ${#files[@]} -gt 0 ]] || { echo "check_format: no sources found" >&2; exit 1; }

changed=()
for file in "${files[@]}"; do
  "$clang_format" --dry-run -Werror "$file" >/dev/null 2>&1 || changed+=("$file")
done
if [[ ${#changed[@]} -gt 0 ]]; then
  echo "check_format: ${#changed[@]} of ${#files[@]} files are not formatted; fix with" >&2
  echo "  $clang_format -i ${changed[*]}" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
