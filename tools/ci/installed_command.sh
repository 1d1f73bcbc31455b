# shellcheck shell=bash
# Shared by check_install.sh and check_deb.sh (sourced, not run): runs an
# installed keyswap the way a user does, from a directory of its own with
# only the installed bin/ on PATH, and compares everything it writes with
# what the build tree's own command writes for the same inputs.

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

# check_installed_command BIN_DIR DOC_DIR REFERENCE_BIN_DIR SCRATCH_DIR
check_installed_command() {
  local bin="$1" doc="$2" reference="$3" scratch="$4"
  local installed="$scratch/installed" expected="$scratch/expected"

  for file in "$bin/keyswap" "$bin/keyswap-catalogue" "$bin/Keyswap.ri" \
    "$doc/README.md" "$doc/examples/run" "$doc/messages/keyswap.en.msg" \
    "$doc/messages/keyswap.de.msg" "$doc/messages/Keyswap.de.ri"; do
    [[ -f "$file" ]] || fail "not installed: $file"
  done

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

  # Without the installed bin/ on PATH the same command finds no catalogue:
  # PATH is what led it to the one installed beside it.
  local lost="$scratch/lost" status=0
  mkdir -p "$lost"
  (cd "$lost" && PATH="$lost" "$bin/keyswap" >"$lost/out") || status=$?
  [[ "$status" == 1 ]] || fail "keyswap without its catalogue ended with status $status"
  grep -qF "Error Loading Resource Image" "$lost/out" || fail "keyswap without its catalogue said: $(cat "$lost/out")"

  # The shipped catalogues hold every message keyswap prints, and the German
  # one replaces the English texts when it is found first.
  "$bin/keyswap-catalogue" check "$bin/Keyswap.ri" >&2 || fail "bin/Keyswap.ri lacks messages"
  "$bin/keyswap-catalogue" check "$doc/messages/Keyswap.de.ri" >&2 || fail "Keyswap.de.ri lacks messages"
  local german="$scratch/german"
  mkdir -p "$german"
  cp "$doc/messages/Keyswap.de.ri" "$german/Keyswap.ri"
  # shellcheck disable=SC2031
  (cd "$german" && PATH="$bin:$PATH" keyswap >"$german/usage.out")
  [[ -s "$german/usage.out" ]] || fail "no output with the German catalogue"
  cmp -s "$german/usage.out" "$installed/usage.out" && fail "the German catalogue was not used"
  return 0
}
