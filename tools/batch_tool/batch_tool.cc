// keyswap-batch: translates a batch of worksheets, or text files, with one
// dictionary loaded and its search built once, on as many threads as the
// machine gives; each file gets exactly the bytes keyswap writes for it.
// Exit status 0 when every file was translated, 1 when any failed, 2 for a
// usage error or a dictionary that cannot be used; a batch stopped by
// SIGINT or SIGTERM ends by that signal.
#include "batch_tool/batch_tool.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "batch_tool/batch_checks.h"
#include "batch_tool/batch_descriptors.h"
#include "batch_tool/batch_files.h"
#include "batch_tool/batch_options.h"
#include "batch_tool/batch_pool.h"
#include "batch_tool/batch_report.h"
#include "catalogue/catalogue.h"
#include "catalogue/localization.h"
#include "dictionary/dictionary.h"
#include "fatal/diagnostic.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "main/command_line.h"
#include "main/translation_files.h"
#include "platform/memory_hints.h"
#include "platform/pending_removal.h"
#include "platform/replaced_output.h"
#include "search/search_engine.h"

#ifndef KEYSWAP_VERSION
#define KEYSWAP_VERSION "unknown"
#endif

namespace keyswap {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_TROUBLE = 2;

int write_stdout_or_fail(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    write_diagnostic(localized("standard output"), localized("cannot be written"));
    return EXIT_TROUBLE;
  }
  return 0;
}

// The dictionary loaded and its search built, once for every file. A
// dictionary that cannot be read is reported as keyswap reports it, on
// standard error only.
bool load_search(TranslationFiles& files, Dictionary& dictionary, SearchEngine& search) {
  std::optional<RunFailure> failed =
      load_dictionary(dictionary, files.from_reader, files.to_reader);
  if (!failed) {
    SearchBuild built = build_search(dictionary);
    failed = std::move(built.failure);
    search = std::move(built.search);
  }
  if (failed) {
    const RunFailure& failure = *failed;
    if (failure.lines == FailureLines::subject_and_reason) {
      write_diagnostic(failure.subject, failure.reason);
    } else {
      write_diagnostic(failure.reason.empty() ? failure.text : failure.reason);
    }
    return false;
  }
  close_dictionaries(files);
  return true;
}

bool show_progress(const BatchOptions& options) {
  if (options.progress == WhenChoice::always) return true;
  if (options.progress == WhenChoice::never || options.quiet) return false;
  return ::isatty(STDERR_FILENO) == 1;
}

// Every file besides the inputs that the batch reads: no input or output
// may be one of them.
std::vector<ReadFile> files_read(const BatchOptions& options) {
  std::vector<ReadFile> read{{options.from, to_localize("the from dictionary")},
                             {options.to, to_localize("the to dictionary")}};
  if (load_catalogue(CATALOGUE_NAME) == CATALOGUE_OK && !loaded_catalogue_file().empty()) {
    read.push_back({loaded_catalogue_file(), to_localize("the message catalogue")});
  }
  if (!options.report.empty() && options.report != "-") {
    read.push_back({options.report, REPORT_ROLE});
  }
  return read;
}

// The report goes to a temporary file put in place once it is whole, as
// an output does, so that a report that cannot be written leaves the old
// one as it was.
bool write_report_file(const BatchOptions& options, const BatchList& list,
                       const PoolOutcome& outcome, const BatchTotals& totals) {
  ReplacedOutput report;
  report.role = "report";
  report.completes_run = false;  // a signal that stopped the batch still ends it
  if (!open_replaced_output(options.report.c_str(), report) ||
      !write_report(report.file.get(), options.report_format, list, outcome.results, totals,
                    outcome.seconds)) {
    write_diagnostic(file_failure("write", "report", options.report), system_reason(errno));
    return false;
  }
  if (!commit_output(report)) {
    write_diagnostic(report.failure_subject, report.failure_reason);
    return false;
  }
  return true;
}

int finish(const BatchOptions& options, const BatchList& list, const PoolOutcome& outcome) {
  BatchTotals totals;
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    add_to_totals(totals, result_at(outcome.results, i));
  }
  if (!options.quiet) {
    write_diagnostic(summary_text(totals, outcome.seconds, options.mode == BatchMode::dry_run));
  }
  int status = totals.failed > 0 ? EXIT_FAILED : 0;
  if (options.report == "-") {
    if (!write_report(stdout, options.report_format, list, outcome.results, totals,
                      outcome.seconds)) {
      write_diagnostic(localized("standard output"), localized("cannot be written"));
      status = EXIT_TROUBLE;
    }
  } else if (!options.report.empty() && !write_report_file(options, list, outcome, totals)) {
    status = EXIT_TROUBLE;
  }
  if (outcome.stop_signal != 0) {
    std::signal(outcome.stop_signal, SIG_DFL);
    std::raise(outcome.stop_signal);
  }
  return status;
}

// The jobs asked for (or one per CPU), cut to what the open-file limit
// leaves room for, with a note when that cut matters.
unsigned jobs_to_run(const BatchOptions& options, std::size_t files) {
  const unsigned jobs = options.jobs != 0 ? options.jobs : available_cpus();
  const unsigned long long limit = open_file_limit();
  const unsigned room = limit == 0 ? jobs : jobs_within_file_limit(limit);
  if (jobs <= room) return jobs;
  if (!options.quiet && files > room) write_diagnostic(jobs_cut_note(room, limit));
  return room;
}

}  // namespace

int run_keyswap_batch(int argc, char** argv) {
  BatchOptions options;
  if (!read_batch_options(std::vector<std::string>(argv + 1, argv + argc), options)) {
    return EXIT_TROUBLE;
  }
  if (options.help) return write_stdout_or_fail(localized(BATCH_USAGE));
  if (options.version) return write_stdout_or_fail("keyswap-batch " KEYSWAP_VERSION "\n");
  TranslationFiles dictionaries;
  if (auto refusal = open_dictionary_pair(options.from.c_str(), options.to.c_str(), dictionaries)) {
    write_diagnostic(refusal->subject, refusal->reason);
    return EXIT_TROUBLE;
  }
  const BatchList list = list_batch_files(options, stdin);
  const std::string conflict = batch_conflict(options, list, files_read(options));
  if (!conflict.empty()) {
    batch_usage_error(conflict);
    return EXIT_TROUBLE;
  }
  Dictionary dictionary;
  SearchEngine search;
  if (!load_search(dictionaries, dictionary, search)) return EXIT_TROUBLE;
  // All here, once, before any thread starts. A write past the file-size
  // limit is a failed write like any other, not a signal that ends the batch.
  install_end_cleanup();
  remember_file_mode_mask();
  keep_large_blocks_apart();
  // What the checks and the build used and freed goes back, so that the
  // peak holds the list, the results and the jobs' buffers only.
  give_back_free_memory();
  std::signal(SIGXFSZ, SIG_IGN);
  UpdateRule update;
  if (options.update && !read_update_rule(options.from, options.to, update)) {
    write_diagnostic(file_failure("read the time of", "dictionary", options.from),
                     system_reason(errno));
    return EXIT_TROUBLE;
  }
  const PoolSetting setting{options.mode,
                            options.text,
                            options.rules,
                            &search,
                            jobs_to_run(options, list.files.size()),
                            show_progress(options),
                            options.output_dir,
                            options.backup,
                            update,
                            !options.quiet};
  const PoolOutcome outcome = run_pool(setting, list);
  return finish(options, list, outcome);
}

}  // namespace keyswap
