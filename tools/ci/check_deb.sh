#!/usr/bin/env bash
# Usage: tools/ci/check_deb.sh BUILD_DIR
# Builds the Debian package as a maintainer does, with dpkg-buildpackage
# from debian/, in a copy of the source tree in a temporary folder (it
# writes the packages into the parent of the tree it builds). Checks the
# control fields, the file list and the hardening of the programs, runs
# lintian on both packages (any tag at all fails, bar the justified
# overrides in debian/keyswap.lintian-overrides), extracts the package
# into a temporary root with dpkg-deb -x and runs the command from there
# exactly as check_install.sh runs an installed one, against BUILD_DIR's
# own command.
#
# The package is built with DEB_BUILD_OPTIONS=nocheck: CI has just run the
# whole test suite on the same sources, so the package build neither
# builds nor runs it again. A plain dpkg-buildpackage runs it.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
cd "$(dirname "$0")/../.."
source tools/ci/installed_command.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" >/dev/null
version="$(sed -n 's/^project(keyswap VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$(dpkg-parsechangelog -S Version)" == "$version" ]] ||
  fail "debian/changelog is at $(dpkg-parsechangelog -S Version), CMakeLists.txt at $version"

# The files of the checkout as they stand (uncommitted changes included),
# without build trees and version control.
source_copy="$scratch/keyswap-$version"
mkdir -p "$source_copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$source_copy"
else
  tar --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$source_copy"
fi

(
  cd "$source_copy"
  DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck
) >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed"; }

arch="$(dpkg --print-architecture)"
deb="$scratch/keyswap_${version}_${arch}.deb"
dbgsym="$scratch/keyswap-dbgsym_${version}_${arch}.deb"
[[ -f "$deb" ]] || fail "dpkg-buildpackage made no $(basename "$deb")"
[[ -f "$dbgsym" ]] || fail "dpkg-buildpackage made no $(basename "$dbgsym")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == keyswap ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ "$(field Section)" == utils ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Description)" ]] || fail "no Description"
[[ "$(field Depends)" == *libc6* ]] || fail "Depends does not name libc6: '$(field Depends)'"
[[ "$(dpkg-deb --field "$dbgsym" Depends)" == "keyswap (= $version)" ]] ||
  fail "the debug symbols package depends on '$(dpkg-deb --field "$dbgsym" Depends)'"

contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/bin/keyswap ./usr/bin/keyswap-catalogue ./usr/bin/keyswap-dict \
  ./usr/bin/keyswap-batch ./usr/share/man/man1/keyswap-batch.1.gz ./usr/share/keyswap/Keyswap.ri ./usr/share/keyswap/de/Keyswap.ri ./usr/share/man/man1/keyswap.1.gz \
  ./usr/share/man/man1/keyswap-catalogue.1.gz ./usr/share/man/man1/keyswap-dict.1.gz \
  ./usr/share/doc/keyswap/copyright ./usr/share/doc/keyswap/changelog.gz \
  ./usr/share/doc/keyswap/examples/try-keyswap ./usr/share/bash-completion/completions/keyswap-batch \
  ./usr/share/zsh/vendor-completions/_keyswap-dict ./usr/share/fish/vendor_completions.d/keyswap.fish; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done
# Programs only in /usr/bin: every file there is executable.
if grep -E ' \./usr/bin/[^/]+$' <<<"$contents" | grep -vE '^-rwxr-xr-x '; then
  fail "the package puts files that are not programs in /usr/bin"
fi
# Each program's debugging information is in the debug symbols package.
programs="$(grep -cE ' \./usr/bin/[^/]+$' <<<"$contents")"
debug_files="$(dpkg-deb --contents "$dbgsym" | grep -cE '\./usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]+\.debug$' || true)"
[[ "$debug_files" == "$programs" ]] ||
  fail "the debug symbols package holds $debug_files debug files for $programs programs"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# hardened PROGRAM: built with the flags dpkg-buildflags gives with
# hardening=+all: relocations read-only and bound at load time, and a stack
# protector. (Whether buffer functions are checked, lintian judges below:
# a call is only replaced where the compiler knows the buffer's size.)
hardened() {
  local program="$1" headers dynamic symbols
  headers="$(readelf -lW "$program")"
  dynamic="$(readelf -dW "$program")"
  symbols="$(readelf -sW --dyn-syms "$program")"
  grep -q GNU_RELRO <<<"$headers" || fail "$program: no read-only relocations (-z relro)"
  grep -qE 'FLAGS.*\bNOW\b' <<<"$dynamic" || fail "$program: not bound at load time (-z now)"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$program: no stack protector"
}
for program in keyswap keyswap-catalogue keyswap-dict keyswap-batch; do
  hardened "$root/usr/bin/$program"
  hardened "$build/bin/$program"
  # The compilers' version strings are not shipped.
  if readelf -SW "$root/usr/bin/$program" | grep -F .comment >/dev/null; then
    fail "the packaged $program has a .comment section"
  fi
done
# The build whose command the package is compared with is hardened too.
grep -qF -- -D_FORTIFY_SOURCE= "$build/compile_commands.json" ||
  fail "$build is built without _FORTIFY_SOURCE"

# lintian judges both packages as Debian's archive would, every tag shown
# (-I --pedantic) and any tag at all a failure.
if command -v lintian >/dev/null; then
  lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" "$dbgsym" >&2 ||
    fail "lintian has tags for $(basename "$deb") or $(basename "$dbgsym")"
  echo "check_deb: lintian -I --pedantic shows no tag"
elif [[ ${KEYSWAP_REQUIRE_LINTIAN:-0} == 1 ]]; then
  fail "lintian is not installed"
fi

check_installed_command "$root/usr" "$build/bin" "$scratch/runs"
echo "check_deb: $(basename "$deb") ($(field Depends)) works when extracted"
