#!/usr/bin/env bash
# Usage: tools/ci/check_deb.sh BUILD_DIR
# Builds the .deb with CPack, checks its control fields and file list,
# extracts it into a temporary root with dpkg-deb -x, and runs the command
# from there exactly as check_install.sh runs an installed one.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
source tools/ci/installed_command.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" --target keyswap keyswap-catalogue keyswap_messages >/dev/null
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
for path in ./usr/bin/keyswap ./usr/bin/keyswap-catalogue ./usr/bin/Keyswap.ri \
  ./usr/share/man/man1/keyswap.1 ./usr/share/man/man1/keyswap-catalogue.1; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
check_installed_command "$root/usr/bin" "$root/usr/share/doc/keyswap" "$build/bin" "$scratch/runs"
echo "check_deb: $(basename "$deb") ($(field Depends)) works when extracted"
