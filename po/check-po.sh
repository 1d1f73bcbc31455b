#!/usr/bin/env bash
# Usage: po/check-po.sh
# Fails unless every language's .po is complete and current: the template
# holds exactly the texts the sources mark, and each .po translates every
# one of them, none fuzzy, each differently from the English (a text left
# in English is a text not translated), with formats that agree.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

po/update-pot.sh "$work/fresh.pot"
msgids() { msgcat --no-location --no-wrap --sort-output "$1" | sed '1,/^$/d'; }
if ! diff <(msgids po/keyswap.pot) <(msgids "$work/fresh.pot") >"$work/pot.diff"; then
  echo "check-po: po/keyswap.pot is not current; run po/update-pot.sh" >&2
  cat "$work/pot.diff" >&2
  status=1
fi

# xgettext takes only the first text of a choice made inside the call:
# `localized(c ? "a" : "b")` leaves "b" out of the template.
hidden="$(grep -rnE -A1 '\b(localized|localized_format|localized_count|localized_in|to_localize)\($' src tools |
  grep -E '^[^:]+-[0-9]+-.*\?' || true)
$(grep -rnE '\b(localized|localized_format|localized_count|localized_in|to_localize)\([^")]*\?[^")]*"' src tools || true)"
if [[ -n "${hidden//[[:space:]]/}" ]]; then
  echo "check-po: a choice inside a marked call hides its other texts from xgettext; mark each:" >&2
  echo "$hidden" >&2
  status=1
fi

while read -r language; do
  po="po/$language.po"
  statistics="$(msgfmt --check --statistics -o /dev/null "$po" 2>&1)" || status=1
  case "$statistics" in
    *untranslated* | *fuzzy*) echo "check-po: $po: $statistics" >&2; status=1 ;;
  esac
  missing="$(msgcmp "$po" "$work/fresh.pot" 2>&1)" || { echo "$missing" >&2; status=1; }
  # An entry whose translation is its English.
  same="$(msgattrib --no-fuzzy --translated --no-wrap "$po" |
    msgexec sh -c \
      'if [ -n "$MSGEXEC_MSGID" ] && [ "$MSGEXEC_MSGID" = "$(cat)" ]; then printf "%s\n" "$MSGEXEC_MSGID"; fi')"
  if [[ -n "$same" ]]; then
    echo "check-po: $po: left in English:" >&2
    echo "$same" >&2
    status=1
  fi
  [[ $status == 0 ]] && echo "check-po: $po: $statistics"
done <po/LINGUAS
exit $status
