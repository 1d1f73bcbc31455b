#!/usr/bin/env bash
# tools/ci/valgrind_e2e.sh BUILD_DIR: runs the end-to-end and fault tests of
# a plain (non-sanitizer) build with every command they start under
# valgrind memcheck; fails on any memory error or definitely lost block.
# The allocation-failure tests run their own build of the command hundreds
# of times and are left to the sanitizer build; so is the sweep of every
# truncation of the example worksheet (some 750 runs, ten minutes under
# memcheck) unless KEYSWAP_VALGRIND_FULL=1 asks for it.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: tools/ci/valgrind_e2e.sh BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
valgrind="$(command -v valgrind)" || { echo "valgrind is not installed" >&2; exit 1; }

# A sanitizer build cannot run under valgrind.
if grep -q '^KEYSWAP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "$build is a sanitizer build; give a plain debug or release build" >&2
  exit 2
fi

cmake --build "$build" --target e2e_tests fault_tests keyswap keyswap_messages

# keyswap_run.cc starts every command through this wrapper; a memcheck error
# makes the command exit 99, which no test expects.
export KEYSWAP_TEST_WRAPPER="$valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite -q"

filter="-Truncation.*"
if [[ ${KEYSWAP_VALGRIND_FULL:-0} == 1 ]]; then filter="*"; fi

status=0
for tests in "$build/tests/e2e/e2e_tests" "$build/tests/fault/fault_tests"; do
  echo "== $(basename "$tests") under valgrind memcheck"
  "$tests" --gtest_brief=1 --gtest_filter="$filter" || status=1
done
exit $status
