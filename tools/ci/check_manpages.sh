#!/usr/bin/env bash
# Usage: tools/ci/check_manpages.sh
# Formats every manual page under man/ with groff's man macros and all
# warnings on, once as groff formats by default and once for an 80-column
# terminal as man(1) shows it (tables too wide for a terminal are only
# noticed there). Any output at all is a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

pages=(man/*.[1-9])
status=0
for page in "${pages[@]}"; do
  # -t runs the pages' tables through tbl, as their first line asks man to.
  warnings="$(groff -t -man -ww -z "$page" 2>&1; groff -t -man -ww -z -Tutf8 -rLL=78n "$page" 2>&1)"
  if [[ -n "$warnings" ]]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
[[ $status == 0 ]] && echo "check_manpages: ${#pages[@]} pages format without warnings"
exit $status
