#include "batch_tool/batch_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch_tool/batch_input.h"
#include "batch_tool/batch_seam.h"
#include "batch_tool/line_counts.h"
#include "core/worksheet_input.h"
#include "fatal/diagnostic.h"
#include "fatal/shown_name.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

FileResult failed(std::string error) {
  FileResult result;
  result.outcome = FileOutcome::failed;
  result.error = std::move(error);
  return result;
}

FileResult passed_over(FileOutcome outcome) {
  FileResult result;
  result.outcome = outcome;
  return result;
}

// A file of a folder that is not translated, and why, for standard error.
FileResult passed_over(const char* reason) {
  FileResult result = passed_over(FileOutcome::passed_over);
  result.notice = localized_format("passed over: %s", {localized(reason)});
  return result;
}

// The failure as the batch tells it after the file's name: a subject that
// only names the input again is left out.
std::string failure_text(const RunFailure& failure, const std::string& input) {
  // The input's name as the subject quotes it, wherever the reader's
  // language puts it in the sentence.
  const std::string named = quoted_name(input);
  std::string reason = failure.reason.empty() ? failure.text : failure.reason;
  if (failure.lines != FailureLines::subject_and_reason || failure.subject == input ||
      failure.subject.find(named) != std::string::npos) {
    return reason;
  }
  return failure.subject + ": " + reason;
}

// Whether a file found in a folder is a worksheet: its first two bytes are
// NUL, as no text file's are. The stream is rewound.
bool starts_with_two_nuls(const BatchInput& input) {
  if (input.in_memory) return input.bytes.size() >= 2 && input.bytes[0] == 0 && input.bytes[1] == 0;
  std::array<unsigned char, 2> first{};
  const bool nuls = std::fread(first.data(), 1, first.size(), input.stream.get()) == first.size() &&
                    first[0] == 0 && first[1] == 0;
  std::rewind(input.stream.get());
  return nuls;
}

// Streams that count or keep what is written: ftell reports how many bytes
// were written, as it does for a file.
ssize_t count_written(void* cookie, const char* /*bytes*/, std::size_t size) {
  *static_cast<std::uint64_t*>(cookie) += size;
  return static_cast<ssize_t>(size);
}

int tell_written(void* cookie, off64_t* position, int whence) {
  if (whence != SEEK_CUR || *position != 0) return -1;
  *position = static_cast<off64_t>(*static_cast<std::uint64_t*>(cookie));
  return 0;
}

FilePtr open_discard(std::uint64_t& written) {
  const cookie_io_functions_t functions{nullptr, count_written, tell_written, nullptr};
  return FilePtr(::fopencookie(&written, "wb", functions));
}

ssize_t keep_written(void* cookie, const char* bytes, std::size_t size) {
  static_cast<std::string*>(cookie)->append(bytes, size);
  return static_cast<ssize_t>(size);
}

int tell_kept(void* cookie, off64_t* position, int whence) {
  if (whence != SEEK_CUR || *position != 0) return -1;
  *position = static_cast<off64_t>(static_cast<std::string*>(cookie)->size());
  return 0;
}

FilePtr open_memory(std::string& kept) {
  const cookie_io_functions_t functions{nullptr, keep_written, tell_kept, nullptr};
  return FilePtr(::fopencookie(&kept, "wb", functions));
}

// What the translation of one file needs besides its streams.
struct JobInput {
  const BatchSetting& setting;
  const BatchFile& file;
  JobScratch& scratch;
  BatchInput& input;
  WorksheetSettings settings;
};

FileTranslation translate(const JobInput& job, std::FILE* out) {
  const bool regular = S_ISREG(job.input.status.st_mode);
  const FileJob file_job{
      .kind = job.setting.text ? TranslationKind::text : TranslationKind::worksheet,
      .settings = job.settings,
      .in = job.input.stream.get(),
      .in_name = job.file.input,
      .out = out,
      .out_name = job.file.output,
      .size_hint = job.input.in_memory ? job.input.bytes.size()
                   : regular           ? static_cast<std::uint64_t>(job.input.status.st_size)
                                       : UNKNOWN_SIZE,
      .rules = job.setting.rules,
      .worksheet_work = &job.scratch.worksheet};
  return translate_stream(file_job, *job.setting.search, job.scratch.search);
}

FileResult from_failure(const FileTranslation& done, const std::string& input) {
  FileResult result;
  result.outcome = FileOutcome::failed;
  result.counts = done.counts;
  result.error = failure_text(*done.failure, input);
  result.counts.bytes_out = 0;  // nothing of it is kept
  return result;
}

OutputWanted wanted_output(const BatchSetting& setting) {
  return OutputWanted{setting.text, setting.backup.control != BackupControl::none};
}

// Puts the written output in place, unless the batch is stopping or, under
// -i, the input is no longer the file that was read.
FileResult put_in_place(const JobInput& job, BatchOutput& output, FileResult result) {
  if (job.setting.stop->load()) return FileResult{};
  if (job.setting.mode == BatchMode::in_place) {
    before_replacing_input(job.file.input);
    if (!still_the_file_read(job.file.input, job.input.status)) {
      return failed(localized("changed while it was translated; left as it is"));
    }
  }
  // Only a file that exists is replaced, and so kept as a backup.
  MadeBackup backup;
  if (output.replaced) {
    const std::string not_kept = make_backup(job.setting.backup, *output.replaced, backup);
    if (!not_kept.empty()) {
      return failed(file_failure("back up", "output", job.file.output) + ": " + not_kept);
    }
  }
  std::string error = commit_batch_output(output, job.file);
  if (!error.empty()) {
    if (output.replaced) undo_backup(backup, *output.replaced);
    return failed(std::move(error));
  }
  result.outcome = FileOutcome::translated;
  return result;
}

// A small input: translated into memory, then written with one call.
// Nothing is created for a file whose translation fails.
FileResult translate_in_memory(const JobInput& job) {
  JobScratch& scratch = job.scratch;
  if (!scratch.memory) scratch.memory = open_memory(scratch.output);
  if (!scratch.memory)
    return failed(localized_format("cannot make a stream in memory: %s", {system_reason(errno)}));
  scratch.output.clear();
  const FileTranslation done = translate(job, scratch.memory.get());
  std::fflush(scratch.memory.get());
  if (done.failure) return from_failure(done, job.file.input);
  FileResult result;
  result.counts = done.counts;
  result.over_limit = done.counts.over_limit;
  result.notice = done.over_limit_notice;
  if (job.setting.text) {
    const LineCounts lines = count_lines_changed(job.input.bytes, scratch.output);
    result.counts.labels = lines.lines;
    result.counts.labels_changed = lines.changed;
  }
  if (job.setting.mode == BatchMode::dry_run) {
    result.outcome = FileOutcome::translated;
    return result;
  }
  if (job.setting.mode == BatchMode::in_place && scratch.output == job.input.bytes) {
    result.outcome = FileOutcome::unchanged;
    return result;
  }
  BatchOutput output;
  std::string error = open_batch_output(job.setting.tree, job.file, wanted_output(job.setting),
                                        scratch.folders, output);
  if (!error.empty()) return failed(std::move(error));
  if (!write_batch_output(output, scratch.output)) {
    return failed(file_failure("write", "output", job.file.output) + ": " + system_reason(errno));
  }
  return put_in_place(job, output, result);
}

// A stream that passes what is written on to `out` (when there is one) and
// compares it with the input as it goes.
struct TalliedOutput {
  std::FILE* out = nullptr;
  LineTally tally;
};

ssize_t tally_written(void* cookie, const char* bytes, std::size_t size) {
  auto* tallied = static_cast<TalliedOutput*>(cookie);
  tally_output(tallied->tally, std::string_view(bytes, size));
  if (tallied->out != nullptr && std::fwrite(bytes, 1, size, tallied->out) != size) return -1;
  return static_cast<ssize_t>(size);
}

int tell_tallied(void* cookie, off64_t* position, int whence) {
  if (whence != SEEK_CUR || *position != 0) return -1;
  const LineTally& tally = static_cast<TalliedOutput*>(cookie)->tally;
  *position = static_cast<off64_t>(tally.written);
  return 0;
}

// A large input, a FIFO or a device: translated as it is read, into its
// output (or into nothing, for a dry run).
FileResult translate_streaming(const JobInput& job) {
  JobScratch& scratch = job.scratch;
  BatchOutput output;
  std::FILE* out = nullptr;
  if (job.setting.mode == BatchMode::dry_run) {
    if (!scratch.discard) scratch.discard = open_discard(scratch.discarded);
    if (!scratch.discard)
      return failed(
          localized_format("cannot make a stream to count bytes: %s", {system_reason(errno)}));
    out = scratch.discard.get();
  } else {
    std::string error = open_batch_output(job.setting.tree, job.file, wanted_output(job.setting),
                                          scratch.folders, output);
    if (!error.empty()) return failed(std::move(error));
    out = batch_output_stream(output);
    if (out == nullptr) {
      return failed(file_failure("write", "output", job.file.output) + ": " + system_reason(errno));
    }
    use_large_buffer(out);
  }
  // A text file's lines, and under -i whether anything changed, are taken
  // as the translation is written.
  const bool tallied = job.setting.text || job.setting.mode == BatchMode::in_place;
  TalliedOutput tee{out, {}};
  FilePtr tee_stream;
  if (tallied && S_ISREG(job.input.status.st_mode)) {
    tee.tally.input_fd = ::fileno(job.input.stream.get());
    const cookie_io_functions_t functions{nullptr, tally_written, tell_tallied, nullptr};
    tee_stream = FilePtr(::fopencookie(&tee, "wb", functions));
    if (!tee_stream)
      return failed(localized_format("cannot make a stream: %s", {system_reason(errno)}));
  }
  const FileTranslation done = translate(job, tee_stream ? tee_stream.get() : out);
  if (tee_stream && std::fflush(tee_stream.get()) != 0 && !done.failure) {
    return failed(file_failure("write", "output", job.file.output) + ": " + system_reason(errno));
  }
  if (done.failure) return from_failure(done, job.file.input);
  FileResult result;
  result.counts = done.counts;
  result.over_limit = done.counts.over_limit;
  result.notice = done.over_limit_notice;
  const bool compared = tee_stream && finish_tally(tee.tally);
  if (compared && job.setting.text) {
    result.counts.labels = tee.tally.counts.lines;
    result.counts.labels_changed = tee.tally.counts.changed;
  }
  if (job.setting.mode == BatchMode::dry_run) {
    result.outcome = FileOutcome::translated;
    return result;
  }
  if (compared && tee.tally.same && job.setting.mode == BatchMode::in_place) {
    result.outcome = FileOutcome::unchanged;
    return result;
  }
  return put_in_place(job, output, result);
}

}  // namespace

FileResult run_batch_job(const BatchSetting& setting, const BatchFile& file, JobScratch& scratch) {
  if (!file.list_error.empty()) return failed(file.list_error);
  if (!file.named && !file.exists) {
    return passed_over(to_localize("not a regular file (links in folders are not followed)"));
  }
  if (output_up_to_date(setting.update, file.input, file.output)) {
    return passed_over(FileOutcome::up_to_date);
  }
  BatchInput input;
  std::string error = open_batch_input(file.input, scratch.input, input);
  if (!error.empty()) return failed(std::move(error));
  JobInput job{setting, file, scratch, input, {}};
  if (!setting.text) {
    if (!file.named && !starts_with_two_nuls(input)) {
      return passed_over(to_localize("not a worksheet (its first two bytes are not NUL)"));
    }
    WorksheetInput sheet = classify_worksheet_input(input.stream.get(), file.input);
    if (sheet.refusal) return failed(sheet.refusal->reason);
    job.settings = sheet.settings;
  }
  return input.in_memory ? translate_in_memory(job) : translate_streaming(job);
}

}  // namespace keyswap
