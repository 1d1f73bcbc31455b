#!/usr/bin/env bash
# Usage: tools/ci/check_deb.sh BUILD_DIR
# Builds the .deb with CPack, checks its control fields and file list,
# runs lintian on it (any error or warning fails), extracts it into a
# temporary root with dpkg-deb -x, and runs the command from there exactly
# as check_install.sh runs an installed one.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
source tools/ci/installed_command.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" >/dev/null
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$scratch"/package/keyswap_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack made no single keyswap_*.deb"
deb="${debs[0]}"

field() { dpkg-deb --field "$deb" "$1"; }
version="$(sed -n 's/^project(keyswap VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$(field Package)" == keyswap ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ "$(field Section)" == utils ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Description)" ]] || fail "no Description"
[[ "$(field Depends)" == *libc6* ]] || fail "Depends does not name libc6: '$(field Depends)'"

contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/bin/keyswap ./usr/bin/keyswap-catalogue ./usr/bin/keyswap-dict \
  ./usr/share/keyswap/Keyswap.ri ./usr/share/keyswap/de/Keyswap.ri ./usr/share/man/man1/keyswap.1.gz \
  ./usr/share/man/man1/keyswap-catalogue.1.gz ./usr/share/man/man1/keyswap-dict.1.gz \
  ./usr/share/doc/keyswap/copyright \
  ./usr/share/doc/keyswap/changelog.gz; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done
# Programs only in /usr/bin: every file there is executable.
if grep -E ' \./usr/bin/[^/]+$' <<<"$contents" | grep -vE '^-rwxr-xr-x '; then
  fail "the package puts files that are not programs in /usr/bin"
fi

# lintian judges the package as Debian's archive would; --fail-on makes any
# error or warning a failure (informational tags are shown, not fatal).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --display-info "$deb" >&2 || fail "lintian found errors or warnings in $(basename "$deb")"
  echo "check_deb: lintian reports no error or warning"
elif [[ ${KEYSWAP_REQUIRE_LINTIAN:-0} == 1 ]]; then
  fail "lintian is not installed"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
check_installed_command "$root/usr" "$build/bin" "$scratch/runs"
echo "check_deb: $(basename "$deb") ($(field Depends)) works when extracted"
