// keyswap-batch's command line: the mode, the options and the operands, read
// as the companion tools read theirs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch_tool/batch_backup.h"
#include "batch_tool/batch_shard.h"
#include "batch_tool/path_globs.h"
#include "search/translation_rules.h"
#include "tool_options/tool_options.h"

namespace keyswap {

enum class BatchMode { none, output_dir, in_place, dry_run };

enum class ReportFormat { tsv, jsonl };

struct BatchOptions {
  BatchMode mode = BatchMode::none;
  std::string output_dir;  // -o DIR
  unsigned jobs = 0;       // 0: as many as the CPUs the process may run on
  bool text = false;       // the inputs are text files
  TranslationRules rules;  // --keep-case, --skip-quoted
  bool quiet = false;
  WhenChoice progress = WhenChoice::automatic;
  bool nul_names = false;  // names on standard input end with NUL, not LF
  std::string report;      // --report=FILE: the table to write, or empty
  ReportFormat report_format = ReportFormat::tsv;
  BackupRule backup;        // --backup, -S: what a replaced file leaves behind
  bool update = false;      // -u: outputs newer than their sources are passed over
  PathSelection selection;  // --include, --exclude, --exclude-dir, --exclude-from
  Shard shard;              // --shard=K/N
  bool help = false;
  bool version = false;
  std::string from;
  std::string to;
  std::vector<std::string> paths;  // "-": names read from standard input
};

// Reads the arguments after the program name, and VERSION_CONTROL and
// SIMPLE_BACKUP_SUFFIX where a backup is asked for without saying how. A
// usage error is reported (one line and the pointer to --help) and gives
// false.
bool read_batch_options(const std::vector<std::string>& arguments, BatchOptions& options);

// Reports a usage error found later: one line and the pointer to --help.
void batch_usage_error(std::string_view complaint);

// The help text.
extern const std::string_view BATCH_USAGE;

}  // namespace keyswap
