# shellcheck shell=bash
# Shared by check_install.sh and check_deb.sh (sourced, not run): runs an
# installed keyswap the way a user does, from a directory of its own, and
# compares everything it writes with what the build tree's own command
# writes for the same inputs.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# run_examples WORK_DIR BIN_DIR EXAMPLES_DIR
# Copies the bundled examples into WORK_DIR (which holds no catalogue) and
# runs every form of the command there with BIN_DIR first on PATH. Each
# run's standard output goes to NAME.out and its exit status to NAME.status.
run_examples() {
  local work="$1" bin="$2" examples="$3"
  mkdir -p "$work"
  cp "$examples/english.dic" "$examples/german.dic" "$examples/macros.wsf" \
    "$examples/letter.txt" "$work/"
  (
    cd "$work" || exit 1
    # The subshell keeps this PATH to itself.
    # shellcheck disable=SC2030
    PATH="$bin:$PATH"
    [[ "$(command -v keyswap)" == "$bin/keyswap" ]] || fail "keyswap on PATH is not $bin/keyswap"
    run() {
      local name="$1" status=0
      shift
      keyswap "$@" >"$name.out" || status=$?
      echo "$status" >"$name.status"
    }
    run usage
    run text -letter.txt letter-de.txt english.dic german.dic
    run translate macros.wsf macros-de.wsf english.dic german.dic
    run list macros.wsf
    run list-de macros-de.wsf
  )
}

# check_installed_command PREFIX REFERENCE_BIN_DIR SCRATCH_DIR
# PREFIX is the install's top (holding bin/ and share/).
check_installed_command() {
  local prefix="$1" reference="$2" scratch="$3"
  local bin="$prefix/bin" doc="$prefix/share/doc/keyswap" data="$prefix/share/keyswap"
  local installed="$scratch/installed" expected="$scratch/expected"

  for file in "$bin/keyswap" "$bin/keyswap-catalogue" "$bin/keyswap-dict" "$bin/keyswap-batch" "$data/Keyswap.ri" "$data/de/Keyswap.ri" \
    "$doc/copyright" "$doc/changelog.gz" "$doc/examples/try-keyswap" \
    "$doc/messages/keyswap.en.msg" "$doc/messages/keyswap.de.msg" \
    "$prefix/share/man/man1/keyswap.1.gz" "$prefix/share/man/man1/keyswap-catalogue.1.gz" \
    "$prefix/share/man/man1/keyswap-dict.1.gz" "$prefix/share/man/man1/keyswap-batch.1.gz"; do
    [[ -f "$file" ]] || fail "not installed: $file"
  done
  # The README is compressed in the package, as Debian compresses every
  # document over 4 kB, and not in a plain install. Its quick start is for
  # the install: the installed try-keyswap, not the source tree's examples/run.
  local readme="$doc/README.md" quick_start
  [[ -f "$readme" ]] || readme="$doc/README.md.gz"
  [[ -f "$readme" ]] || fail "not installed: $doc/README.md"
  quick_start="$(gzip -dcf "$readme" | sed -n '/^## Quick start$/,/^## [^Q]/p')"
  grep -qF "share/doc/keyswap/examples/try-keyswap" <<<"$quick_start" ||
    fail "the installed README's quick start does not name the installed try-keyswap"
  grep -qE '^examples/run|source tree only' <<<"$quick_start" &&
    fail "the installed README's quick start is the source tree's"
  # bin/ holds programs only; examples/run needs a source tree and stays there.
  local data_in_bin
  data_in_bin="$(find "$bin" -type f ! -perm -u+x)"
  [[ -z "$data_in_bin" ]] || fail "bin/ holds files that are not programs: $data_in_bin"
  [[ ! -e "$doc/examples/run" ]] || fail "examples/run is installed, but it needs a source tree"

  run_examples "$installed" "$bin" "$doc/examples"
  run_examples "$expected" "$reference" "$doc/examples"

  # Every run completed, and the installed command wrote what the build's
  # own command writes, byte for byte, standard output included.
  for status in "$installed"/*.status; do
    [[ "$(cat "$status")" == 0 ]] || fail "$(basename "$status" .status) ended with status $(cat "$status")"
  done
  diff -r "$expected" "$installed" >&2 || fail "the installed command's results differ from the build's"

  # The results are the translation, not merely the same as the build's.
  local usage_line="KEYSWAP <in file> <out file> <from dict> <to dict>"
  [[ "$(tail -n 1 "$installed/usage.out")" == "$usage_line" ]] || fail "no usage line after the banner"
  [[ "$(head -n 1 "$installed/usage.out")" == keyswap* ]] || fail "the banner does not name keyswap"
  grep -qF '{kopieren A1..B5}{setze C1,3}' "$installed/letter-de.txt" ||
    fail "the text translation did not replace the macro keywords"
  grep -qF "'{copy A1..B5}{let C1,3}" "$installed/macros.lst" ||
    fail "the listing of macros.wsf lacks its macro label"
  grep -qF "'{kopieren A1..B5}{setze C1,3}" "$installed/macros-de.lst" ||
    fail "the translated worksheet lacks the translated macro label"
  grep -q $'\r$' "$installed/macros.lst" || fail "the listing does not end its lines with CR LF"
  cmp -s "$installed/macros.wsf" "$installed/macros-de.wsf" && fail "the worksheet came back unchanged"

  # With an empty environment, by its full path from an unrelated folder,
  # the command finds its catalogue in the install and translates.
  local clean="$scratch/clean"
  mkdir -p "$clean"
  cp "$doc/examples/letter.txt" "$doc/examples/english.dic" "$doc/examples/german.dic" "$clean/"
  (cd "$clean" && env -i "$bin/keyswap" -letter.txt out.txt english.dic german.dic >"$clean/out") ||
    fail "env -i $bin/keyswap -letter.txt ... failed: $(cat "$clean/out")"
  cmp -s "$clean/out.txt" "$installed/letter-de.txt" || fail "env -i gave another translation"
  head -n 1 "$installed/usage.out" | tr -d '\n' | cmp -s - "$clean/out" ||
    fail "env -i gave another banner: $(cat "$clean/out")"

  # German messages for a German locale, through a symbolic link on PATH.
  local links="$scratch/links"
  mkdir -p "$links"
  ln -s "$bin/keyswap" "$links/keyswap"
  (cd "$clean" && env -i PATH="$links" LANG=de_DE.UTF-8 keyswap >"$clean/german.out")
  "$bin/keyswap-catalogue" decode "$data/de/Keyswap.ri" | grep -q "^0x0200 $(head -n 1 "$clean/german.out")\$" ||
    fail "LANG=de_DE.UTF-8 did not give the German banner: $(cat "$clean/german.out")"
  # Standard error in German too, from the installed translations, and the
  # companions' help.
  (cd "$clean" && env -i PATH="$links" LANG=de_DE.UTF-8 keyswap nosuch.wsf o.wsf a.dic b.dic \
    >/dev/null 2>"$clean/german.err") || true
  grep -q "^keyswap: Arbeitsblatt 'nosuch.wsf' lässt sich nicht öffnen: " "$clean/german.err" ||
    fail "LANG=de_DE.UTF-8 did not give German on standard error: $(cat "$clean/german.err")"
  # Read whole before it is searched: grep -q leaving early would cut the
  # help off mid-write.
  local german_help
  german_help="$(env -i LANG=de_DE.UTF-8 "$bin/keyswap-batch" --help)"
  grep -q '^Aufruf: keyswap-batch' <<<"$german_help" ||
    fail "LANG=de_DE.UTF-8 did not give keyswap-batch's German help"

  # A copy of the command outside any install finds no catalogue, says so on
  # standard output as ever, and lists the places it tried on standard error.
  local lost="$scratch/lost" status=0
  mkdir -p "$lost"
  cp "$bin/keyswap" "$lost/"
  (cd "$lost" && env -i "$lost/keyswap" >"$lost/out" 2>"$lost/err") || status=$?
  [[ "$status" == 1 ]] || fail "keyswap without its catalogue ended with status $status"
  [[ "$(cat "$lost/out")" == $'\nError Loading Resource Image. ZOPRAX.RI' ]] ||
    fail "keyswap without its catalogue said: $(cat "$lost/out")"
  grep -qF "keyswap: Keyswap.ri: not found; tried Keyswap.ri, " "$lost/err" ||
    fail "no standard error line for the missing catalogue: $(cat "$lost/err")"

  # --help and --version end with a line end and status 0.
  [[ "$("$bin/keyswap" --version)" == "keyswap $(sed -n 's/^project(keyswap VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ]] ||
    fail "keyswap --version said: $("$bin/keyswap" --version)"
  "$bin/keyswap" --help | grep -q "share/keyswap" || fail "keyswap --help does not say where the catalogue is"
  # The dictionary tool runs from the install and finds the bundled pair clean.
  "$bin/keyswap-dict" check "$doc/examples/english.dic" "$doc/examples/german.dic" >&2 ||
    fail "keyswap-dict check reports the bundled dictionaries"

  # keyswap-batch runs from the install and writes what keyswap writes.
  local batch="$scratch/batch"
  mkdir -p "$batch/sheets"
  cp "$doc/examples/macros.wsf" "$batch/sheets/"
  (cd "$batch" && "$bin/keyswap-batch" -q -o out "$doc/examples/english.dic" "$doc/examples/german.dic" sheets &&
    "$bin/keyswap" sheets/macros.wsf expected.wsf "$doc/examples/english.dic" "$doc/examples/german.dic" >/dev/null) ||
    fail "keyswap-batch failed on the bundled worksheet"
  cmp -s "$batch/out/sheets/macros.wsf" "$batch/expected.wsf" ||
    fail "keyswap-batch wrote other bytes than keyswap for the bundled worksheet"

  # The shipped catalogues hold every message keyswap prints.
  "$bin/keyswap-catalogue" check "$data/Keyswap.ri" >&2 || fail "share/keyswap/Keyswap.ri lacks messages"
  "$bin/keyswap-catalogue" check "$data/de/Keyswap.ri" >&2 || fail "share/keyswap/de/Keyswap.ri lacks messages"

  # The installed example runs where it is installed, on copies of its files.
  local example="$scratch/example"
  mkdir -p "$example"
  (cd "$example" && env -i PATH=/usr/bin:/bin "$doc/examples/try-keyswap" >"$example/out") ||
    fail "examples/try-keyswap failed: $(cat "$example/out")"
  grep -qF "Labels of macros-de.wsf:" "$example/out" || fail "try-keyswap showed no label lists"
  grep -qF "'{kopieren A1..B5}{setze C1,3}" "$example/out" || fail "try-keyswap showed no translated label"
  [[ -z "$(ls -A "$example" | grep -v '^out$')" ]] || fail "try-keyswap wrote outside its temporary folder"
  return 0
}
