#!/usr/bin/env bash
# Usage: man/update-po.sh
# After a change to an English manual page: extracts its paragraphs into
# man/po/keyswap-man.pot and merges them into each language's .po, whose
# new or changed paragraphs then wait for a translator (the build makes a
# translated page only once every paragraph of it is translated).
set -euo pipefail
cd "$(dirname "$0")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r po "$scratch/po"
po4a --force --no-translations --srcdir . --destdir "$scratch" po4a.cfg >/dev/null
cp "$scratch/po/keyswap-man.pot" po/keyswap-man.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --previous "$po" po/keyswap-man.pot
done
