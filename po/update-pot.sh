#!/usr/bin/env bash
# Usage: po/update-pot.sh [OUTPUT]
# Extracts every text the programs show a person into the message template
# (po/keyswap.pot unless OUTPUT is given) and, when writing the template
# itself, merges it into each language's .po, whose new or changed entries
# then wait for a translator as fuzzy or untranslated ones.
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-po/keyswap.pot}"
# The marks of i18n/localized.h, and the role file_failure names.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files 'src/*.cc' 'src/*.h' 'tools/*.cc' 'tools/*.h' | LC_ALL=C sort)
else
  mapfile -t sources < <(find src tools -name '*.cc' -o -name '*.h' | LC_ALL=C sort)
fi
xgettext --language=C++ --from-code=UTF-8 --keyword= \
  --keyword=localized --keyword=to_localize \
  --keyword=localized_in:1c,2 --keyword=to_localize_in:1c,2 \
  --keyword=localized_count:1,2 --keyword=localized_format --keyword=file_failure:2 \
  --flag=localized_format:1:c-format --flag=fill_format:1:c-format \
  --flag=localized_count:1:c-format --flag=localized_count:2:c-format \
  --add-comments=TRANSLATORS: --package-name=keyswap --package-version=1.0.0 \
  --msgid-bugs-address=keyswap@example.org --copyright-holder='keyswap maintainers' \
  --add-location=file --sort-by-file --output="$output" "${sources[@]}"
if [[ $# -eq 0 ]]; then
  while read -r language; do
    msgmerge --quiet --update --backup=none --previous --add-location=file "po/$language.po" "$output"
  done <po/LINGUAS
fi
