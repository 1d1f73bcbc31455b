/*
 * Turns the arguments into a BatchOptions, or reports one usage error and gives false.
 * read_batch_options has read_tool_arguments split them into options and operands, then applies
 * the options in the order given; apply_option takes the common ones and passes the rest to
 * apply_workflow_option. What the backup options ask for gathers in a BackupAsked and goes into
 * the BackupRule only after the last option, because -b, -S and --backup may come in any order and
 * the environment fills in what they leave out. Checks that need several options together also
 * wait for the end of that loop.
 */
#include "batch_tool/batch_options.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "fatal/diagnostic.h"
#include "platform/pending_removal.h"
#include "tool_options/tool_options.h"

namespace keyswap {

// The header's extern declaration gives this constant external linkage; without that include a
// const at namespace scope would be local to this file. The text is kept by hand, so a change to
// the option tables or to a default has to be made here as well.
const std::string_view BATCH_USAGE =
    "usage: keyswap-batch (-o DIR | -i | -n) [OPTIONS] FROM TO PATH...\n"
    "       keyswap-batch --help | --version\n"
    "\n"
    "Translates many worksheets (or, with --text, text files) with the dictionary\n"
    "FROM and TO, loaded once and shared by every job; each file gets exactly the\n"
    "bytes keyswap IN OUT FROM TO would write for it. A PATH is a file, a folder\n"
    "(walked in sorted order, symbolic links not followed; its files whose first\n"
    "two bytes are NUL are the worksheets, the others are passed over) or - for\n"
    "names read from standard input, one a line.\n"
    "\n"
    "Exactly one of:\n"
    "  -o, --output-dir=DIR  write each translation to DIR under its path as\n"
    "                        given, making folders as needed\n"
    "  -i, --in-place        replace each input once its translation is complete\n"
    "  -n, --dry-run         read and translate everything, write nothing\n"
    "Options:\n"
    "  -j, --jobs=N          translate N files at once (default: one per CPU)\n"
    "      --text            the inputs are text files, translated as keyswap -IN\n"
    "                        does; folders give every regular file\n"
    "      --keep-case       write a replacement in capitals where the text has\n"
    "                        the keyword in capitals (more than one letter, none\n"
    "                        small), with a capital first letter where the text\n"
    "                        has one followed by small letters only\n"
    "      --skip-quoted     leave text between a pair of double quotes as it\n"
    "                        stands (an unclosed quote runs to the end of the\n"
    "                        label or line; a label's first byte, its alignment,\n"
    "                        is no quote)\n"
    "  -0, --null            names on standard input end with NUL, as find -print0\n"
    "                        writes them\n"
    "  -q, --quiet           no summary line\n"
    "      --progress=WHEN   a progress line: auto (on a terminal), always, never\n"
    "      --report=FILE     write a tab-separated row per file to FILE (- for\n"
    "                        standard output)\n"
    "      --report-format=FORMAT\n"
    "                        the report as tsv (the default) or jsonl: one JSON\n"
    "                        object per file and a last summary object\n"
    "  -u, --update          with -o, pass over a file whose output is newer than\n"
    "                        the file and both dictionaries (up-to-date)\n"
    "Choosing files (GLOB: * ? [...] within a name, ** across folders; a GLOB\n"
    "without / is matched on the name, one with / on the path below the folder\n"
    "named; a file named as a PATH on its path as given):\n"
    "      --include=GLOB    take only files that match (of --include and\n"
    "                        --exclude, the last that matches a file decides)\n"
    "      --exclude=GLOB    pass over files that match\n"
    "      --exclude-dir=GLOB  walk no folder below a PATH that matches\n"
    "      --exclude-from=FILE  --exclude each GLOB of FILE, one a line\n"
    "      --shard=K/N       take only shard K (0 to N-1) of N, by a hash of the\n"
    "                        path below the folder named: N runs take every file\n"
    "                        exactly once\n"
    "Backups of each file -i or -o replaces, as cp makes them:\n"
    "      --backup[=CONTROL]  keep the old file: none (off), numbered (t:\n"
    "                        FILE.~N~), existing (nil: numbered where FILE.~1~\n"
    "                        exists, simple otherwise), simple (never: FILE~);\n"
    "                        the default is $VERSION_CONTROL, or existing\n"
    "  -b                    like --backup without CONTROL\n"
    "  -S, --suffix=SUFFIX   the simple backup's suffix (default\n"
    "                        $SIMPLE_BACKUP_SUFFIX, or ~); implies --backup\n"
    "  -h, --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "A file that fails is named on standard error with the reason and left as it\n"
    "was; the others go on. SIGINT or SIGTERM stop the batch: completed files\n"
    "stay, those in progress are left as they were. Exit status 0 when every file\n"
    "was translated, 1 when any failed, 2 for a usage error.\n";

namespace {

constexpr const char* PROGRAM = "keyswap-batch";

// Ids for options without a short letter of their own. They start at 256, above every character
// code, so they can share one switch with ids such as 'o' and '0' without a clash.
enum LongOnly {
  OPTION_TEXT = 256,
  OPTION_KEEP_CASE,
  OPTION_SKIP_QUOTED,
  OPTION_PROGRESS,
  OPTION_REPORT,
  OPTION_REPORT_FORMAT,
  OPTION_BACKUP,
  OPTION_INCLUDE,
  OPTION_EXCLUDE,
  OPTION_EXCLUDE_DIR,
  OPTION_EXCLUDE_FROM,
  OPTION_SHARD,
  OPTION_HELP,
  OPTION_VERSION
};

// The last field is the id that the switches below act on: a letter there makes the long form
// share the case of the short one, as output-dir does with 'o'. --backup takes an optional
// argument, which by getopt_long's convention has to be attached: --backup=numbered, since in
// --backup numbered the second word is an operand. The row of nulls ends the table.
constexpr option LONG_OPTIONS[] = {
    {"output-dir", required_argument, nullptr, 'o'},
    {"in-place", no_argument, nullptr, 'i'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"jobs", required_argument, nullptr, 'j'},
    {"text", no_argument, nullptr, OPTION_TEXT},
    {"keep-case", no_argument, nullptr, OPTION_KEEP_CASE},
    {"skip-quoted", no_argument, nullptr, OPTION_SKIP_QUOTED},
    {"null", no_argument, nullptr, '0'},
    {"quiet", no_argument, nullptr, 'q'},
    {"progress", required_argument, nullptr, OPTION_PROGRESS},
    {"report", required_argument, nullptr, OPTION_REPORT},
    {"report-format", required_argument, nullptr, OPTION_REPORT_FORMAT},
    {"backup", optional_argument, nullptr, OPTION_BACKUP},
    {"suffix", required_argument, nullptr, 'S'},
    {"update", no_argument, nullptr, 'u'},
    {"include", required_argument, nullptr, OPTION_INCLUDE},
    {"exclude", required_argument, nullptr, OPTION_EXCLUDE},
    {"exclude-dir", required_argument, nullptr, OPTION_EXCLUDE_DIR},
    {"exclude-from", required_argument, nullptr, OPTION_EXCLUDE_FROM},
    {"shard", required_argument, nullptr, OPTION_SHARD},
    {"help", no_argument, nullptr, OPTION_HELP},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0}};

// The most jobs that make sense on any machine; more would only hold more
// temporary files at once.
constexpr auto MAX_JOBS = static_cast<unsigned>(PENDING_SLOTS);

// from_chars takes no leading space or sign and reports an empty or overflowing value as an error.
// Comparing stop with end refuses trailing characters: "8x" parses as 8 but stops at the x. A
// refused value may still have been stored in jobs, as "0" is, so the caller must give up on
// false. 0 is refused because BatchOptions uses it for one job per CPU.
bool read_jobs(const std::string& value, unsigned& jobs) {
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, jobs);
  return error == std::errc() && stop == end && jobs >= 1 && jobs <= MAX_JOBS;
}

// Giving the same mode twice is accepted, so -o a -o b passes and keeps b; -i -n is an error
// whichever comes first.
bool set_mode(BatchOptions& options, BatchMode mode) {
  if (options.mode != BatchMode::none && options.mode != mode) {
    batch_usage_error("only one of -o, -i and -n may be given");
    return false;
  }
  options.mode = mode;
  return true;
}

// What the backup options asked for, settled once every option is read.
struct BackupAsked {
  // Set by --backup, -b and -S alike. While it is false, settle_backup leaves the rule at its
  // defaults and does not look at the environment.
  bool asked = false;
  std::string control;  // empty: from VERSION_CONTROL, or existing
  // settle_backup goes by this flag, not by whether control is empty, so an empty value that was
  // really given is judged as a value and not replaced from the environment.
  bool control_given = false;
  std::string suffix;  // empty: from SIMPLE_BACKUP_SUFFIX, or ~
};

// The suffix is added to the file's name: an empty one would give the backup the name of the file
// itself, and a slash would turn the name into a path through another folder.
bool usable_suffix(std::string_view suffix) {
  return !suffix.empty() && suffix.find('/') == std::string_view::npos;
}

// Fills in the rule from the command line first, then the environment, then the built-in defaults.
// It must run after every option has been applied, as a later option can still change what was
// asked.
bool settle_backup(const BackupAsked& asked, BackupRule& rule) {
  if (!asked.asked) return true;
  std::string control = asked.control;
  std::string source = "--backup";
  if (!asked.control_given) {
    const char* variable = std::getenv("VERSION_CONTROL");
    // A variable that is set but empty counts as unset.
    control = variable != nullptr && *variable != '\0' ? variable : "existing";
    // The complaint below names the place the value came from, so a user who typed only -b learns
    // that the bad word is in the environment.
    source = "$VERSION_CONTROL";
  }
  if (!read_backup_control(control, rule.control)) {
    batch_usage_error("invalid argument '" + control + "' for '" + source +
                      "' (none, numbered, existing or simple)");
    return false;
  }
  rule.suffix = asked.suffix;
  // -S refuses an empty suffix, so empty here means that -S was not given.
  if (rule.suffix.empty()) {
    const char* variable = std::getenv("SIMPLE_BACKUP_SUFFIX");
    // Unlike a bad VERSION_CONTROL, which is a usage error, an unusable suffix in the environment
    // is dropped without a word: a value of "a/b" gives "~". The null test has to come first, as
    // usable_suffix builds a string_view from the pointer.
    rule.suffix = variable != nullptr && usable_suffix(variable) ? variable : "~";
  }
  return true;
}

// Includes and excludes go into one list in the order they were given. That order carries meaning,
// since the last glob that matches a file decides; two separate lists would lose it.
bool add_glob(std::vector<FileGlob>& globs, const GivenOption& given, bool include) {
  if (given.value.empty()) {
    batch_usage_error(std::string("the GLOB of --") + (include ? "include" : "exclude") +
                      " is empty");
    return false;
  }
  globs.push_back({given.value, include});
  return true;
}

// Applies an option of the file selection, the report's format, -u or the
// backups; false after a usage error.
bool apply_workflow_option(const GivenOption& given, BatchOptions& options, BackupAsked& backup) {
  switch (given.id) {
    case OPTION_REPORT_FORMAT:
      if (given.value != "tsv" && given.value != "jsonl") {
        batch_usage_error("invalid argument '" + given.value +
                          "' for '--report-format' (tsv or jsonl)");
        return false;
      }
      // Only the two names get past the check above, so whatever is not jsonl is tsv.
      options.report_format = given.value == "jsonl" ? ReportFormat::jsonl : ReportFormat::tsv;
      return true;
    case OPTION_BACKUP:
      // Each --backup replaces the control of an earlier one: after --backup=numbered --backup,
      // the control comes from the environment again.
      backup.asked = true;
      backup.control_given = given.has_value;
      backup.control = given.value;
      return true;
    // Leaves the control alone, so --backup=numbered -b still makes numbered backups.
    case 'b': backup.asked = true; return true;
    case 'S':
      if (!usable_suffix(given.value)) {
        batch_usage_error("invalid backup suffix '" + given.value + "' (empty or with a /)");
        return false;
      }
      backup.asked = true;
      backup.suffix = given.value;
      return true;
    case 'u': options.update = true; return true;
    case OPTION_INCLUDE: return add_glob(options.selection.files, given, true);
    case OPTION_EXCLUDE: return add_glob(options.selection.files, given, false);
    case OPTION_EXCLUDE_DIR:
      if (given.value.empty()) {
        batch_usage_error("the GLOB of --exclude-dir is empty");
        return false;
      }
      options.selection.folder_globs.push_back(given.value);
      return true;
    case OPTION_EXCLUDE_FROM:
      if (!add_excludes_from(options.selection, given.value)) {
        batch_usage_error(file_failure("read", "exclude file", given.value) + ": " +
                          system_reason(errno));
        return false;
      }
      return true;
    case OPTION_SHARD:
      if (!read_shard(given.value, options.shard)) {
        batch_usage_error("invalid argument '" + given.value +
                          "' for '--shard' (K/N, with 0 <= K < N <= 1000000)");
        return false;
      }
      return true;
    // Reached only by an id that neither switch knows. It fails without a message, so a new entry
    // in LONG_OPTIONS or the short option string needs a case in one of them.
    default: return false;
  }
}

// The options that only make sense together.
bool options_agree(const BatchOptions& options, const BackupAsked& backup) {
  // -S sets asked too, so -n -S .bak is refused just as -n -b is.
  if (backup.asked && options.mode == BatchMode::dry_run) {
    batch_usage_error("-n replaces no file, so it keeps no backup");
    return false;
  }
  if (options.update && options.mode != BatchMode::output_dir) {
    batch_usage_error("-u compares each output with its input, so it needs -o DIR");
    return false;
  }
  // tsv is also the default, so an explicit --report-format=tsv without --report cannot be told
  // apart here and is accepted.
  if (options.report_format != ReportFormat::tsv && options.report.empty()) {
    batch_usage_error("--report-format needs --report=FILE");
    return false;
  }
  return true;
}

// Applies one option; false after a usage error.
bool apply_option(const GivenOption& given, BatchOptions& options, BackupAsked& backup) {
  switch (given.id) {
    case 'o':
      if (given.value.empty()) {
        batch_usage_error("the output folder of -o is empty");
        return false;
      }
      // Stored before set_mode has its say; that does no harm, because a conflict of modes ends
      // the whole reading.
      options.output_dir = given.value;
      return set_mode(options, BatchMode::output_dir);
    case 'i': return set_mode(options, BatchMode::in_place);
    case 'n': return set_mode(options, BatchMode::dry_run);
    case 'j':
      if (!read_jobs(given.value, options.jobs)) {
        // The range in this message is written out, while read_jobs checks against MAX_JOBS, so
        // the two have to be changed together.
        batch_usage_error("invalid number of jobs '" + given.value + "' (1 to 1024)");
        return false;
      }
      return true;
    case OPTION_TEXT: options.text = true; return true;
    case OPTION_KEEP_CASE: options.rules.keep_case = true; return true;
    case OPTION_SKIP_QUOTED: options.rules.skip_quoted = true; return true;
    case '0': options.nul_names = true; return true;
    case 'q': options.quiet = true; return true;
    case OPTION_PROGRESS:
      if (!read_when(given.value, options.progress)) {
        batch_usage_error("invalid argument '" + given.value +
                          "' for '--progress' (auto, always or never)");
        return false;
      }
      return true;
    case OPTION_REPORT:
      if (given.value.empty()) {
        batch_usage_error("the report file of --report is empty");
        return false;
      }
      options.report = given.value;
      return true;
    case 'h':
    // Does not end the loop: a usage error in a later option still makes the reading fail.
    case OPTION_HELP: options.help = true; return true;
    case OPTION_VERSION: options.version = true; return true;
    default: return apply_workflow_option(given, options, backup);
  }
}

}  // namespace

// Only writes the message; the functions here return false themselves after calling it.
void batch_usage_error(std::string_view complaint) {
  write_diagnostic(complaint);
  point_to_help(PROGRAM);
}

// Stops at the first error, so options may be half filled when this gives false and should not be
// used then.
bool read_batch_options(const std::vector<std::string>& arguments, BatchOptions& options) {
  // In the short option string a colon marks a letter that takes a value: o, j and S. It has to
  // agree with the rows of LONG_OPTIONS that carry the same letters.
  const ToolArguments read =
      read_tool_arguments(PROGRAM, arguments, "o:inj:0qhbS:u", LONG_OPTIONS, false);
  if (read.failed) {
    point_to_help(PROGRAM);
    return false;
  }
  BackupAsked backup;
  for (const GivenOption& given : read.options) {
    if (!apply_option(given, options, backup)) return false;
  }
  // Comes before the operand checks so that --help works alone. The mode may then still be none
  // and from, to and paths are empty, so the caller has to look at help and version first.
  if (options.help || options.version) return true;
  // FROM, TO and at least one PATH. With two operands only the PATH is missing; with none or one,
  // the dictionaries are what the message asks for.
  if (read.operands.size() < 3) {
    batch_usage_error(read.operands.size() < 2 ? "the dictionaries FROM and TO are missing"
                                               : "no PATH to translate");
    return false;
  }
  // Tested before options_agree, so -u with no mode at all is told that a mode is needed.
  if (options.mode == BatchMode::none) {
    batch_usage_error("one of -o DIR, -i and -n is needed");
    return false;
  }
  // The || stops at the first failure, so only one complaint is written.
  if (!options_agree(options, backup) || !settle_backup(backup, options.backup)) return false;
  options.from = read.operands[0];
  options.to = read.operands[1];
  options.paths.assign(read.operands.begin() + 2, read.operands.end());
  // Standard input can be read through only once, so a second "-" would find no names left.
  int dashes = 0;
  for (const std::string& path : options.paths) dashes += path == "-" ? 1 : 0;
  if (dashes > 1) {
    batch_usage_error("standard input may be named once");
    return false;
  }
  return true;
}

}  // namespace keyswap
