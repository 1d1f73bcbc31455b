#!/usr/bin/env bash
# Usage: tools/ci/check_manpages.sh
# Checks every manual page under man/ three ways, and any output at all is
# a failure:
# - groff's man macros with all warnings on, once as groff formats by
#   default and once for an 80-column terminal as man(1) shows it (tables
#   too wide for a terminal are only noticed there);
# - mandoc's lint at warning level (a date that does not parse, a macro
#   inside a table cell, which mandoc ignores);
# - the NAME line under 80 bytes, as whatis and apropos list it.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v mandoc >/dev/null || { echo "check_manpages: mandoc is not installed" >&2; exit 1; }

pages=(man/*.[1-9])
# The German pages as the build makes them from the English ones.
if command -v po4a >/dev/null; then
  german="$(mktemp -d)"
  trap 'rm -rf "$german"' EXIT
  (cd man && po4a --no-update --srcdir . --destdir "$german" po4a.cfg >/dev/null)
  translated=("$german"/de/*.[1-9])
  pages_list="$(IFS=';'; echo "${translated[*]}")"
  cmake "-DPAGES=$pages_list" -P cmake/translated_man_page.cmake
  pages+=("${translated[@]}")
else
  echo "check_manpages: po4a is not installed; the German pages are not checked" >&2
fi
status=0
for page in "${pages[@]}"; do
  # -t runs the pages' tables through tbl, as their first line asks man to.
  warnings="$(
    groff -k -t -man -ww -z "$page" 2>&1
    groff -k -t -man -ww -z -Tutf8 -rLL=78n "$page" 2>&1
    mandoc -Tlint -W warning "$page" 2>&1
    sed -n '/^\.SH \(NAME\|BEZEICHNUNG\)$/{n;p;}' "$page" | awk -v page="$page" 'length($0) >= 80 {
      print page ": NAME line of " length($0) " bytes: " $0 }'
  )" || true
  if [[ -n "$warnings" ]]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
[[ $status == 0 ]] && echo "check_manpages: ${#pages[@]} pages format and lint without warnings"
exit $status
