#include "batch_tool/batch_job.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "core/worksheet_input.h"
#include "fatal/diagnostic.h"
#include "fatal/shown_name.h"
#include "platform/file.h"
#include "platform/output_refusal.h"
#include "platform/replaced_output.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

FileResult failed(std::string error) {
  FileResult result;
  result.outcome = FileOutcome::failed;
  result.error = std::move(error);
  return result;
}

FileResult passed_over() {
  FileResult result;
  result.outcome = FileOutcome::passed_over;
  return result;
}

// The failure as the batch tells it after the file's name: a subject that
// only names the input again is left out.
std::string failure_text(const RunFailure& failure, const std::string& input) {
  std::string named = " ";
  named += quoted_name(input);
  std::string reason = failure.reason.empty() ? failure.text : failure.reason;
  if (failure.lines != FailureLines::subject_and_reason || failure.subject == input ||
      failure.subject.ends_with(named)) {
    return reason;
  }
  return failure.subject + ": " + reason;
}

// Whether a file found in a folder is a worksheet: its first two bytes are
// NUL, as no text file's are. The stream is left where it was read to.
bool starts_with_two_nuls(std::FILE* in) {
  std::array<unsigned char, 2> first{};
  return std::fread(first.data(), 1, first.size(), in) == first.size() && first[0] == 0 &&
         first[1] == 0;
}

// A dry run's output: bytes counted and dropped. ftell reports how many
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

// Makes the folders `path` lies in, as far as they are missing. A folder
// this thread made or met already is not made again: making one that
// exists still takes its parent's lock, which the jobs would wait for.
void make_folders_for(const std::string& path, JobScratch& scratch) {
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return;
  const std::string folder = path.substr(0, last);
  if (scratch.folders_made.contains(folder)) return;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  }
  scratch.folders_made.insert(folder);
}

// Opens where the translation goes: the discard stream of a dry run, or the
// output replaced once it is complete. Empty when it opened, or why not.
std::string open_destination(const BatchSetting& setting, const BatchFile& file,
                             JobScratch& scratch, ReplacedOutput& output) {
  if (setting.mode == BatchMode::dry_run) {
    if (!scratch.discard) scratch.discard = open_discard(scratch.discarded);
    if (!scratch.discard) return "cannot make a stream to count bytes: " + system_reason(errno);
    return "";
  }
  output.completes_run = false;
  if (setting.mode == BatchMode::output_dir) {
    const std::string refusal = existing_output_refusal(
        file.output.c_str(), setting.text ? OutputKind::text : OutputKind::worksheet);
    if (!refusal.empty()) return file_failure("use", "output", file.output) + ": " + refusal;
    make_folders_for(file.output, scratch);
  }
  if (!open_replaced_output(file.output.c_str(), output)) {
    return file_failure("create", "output", file.output) + ": " + open_failure_reason(errno);
  }
  return "";
}

}  // namespace

FileResult run_batch_job(const BatchSetting& setting, const BatchFile& file, JobScratch& scratch) {
  if (!file.list_error.empty()) return failed(file.list_error);
  if (!file.named && !file.exists) return passed_over();
  FilePtr in = open_input_file(file.input.c_str());
  if (!in) return failed(open_failure_reason(errno));
  WorksheetSettings settings;
  if (!setting.text) {
    if (!file.named && !starts_with_two_nuls(in.get())) return passed_over();
    std::rewind(in.get());
    WorksheetInput sheet = classify_worksheet_input(in.get(), file.input);
    if (sheet.refusal) return failed(sheet.refusal->reason);
    settings = sheet.settings;
  }
  ReplacedOutput output;
  const std::string refusal = open_destination(setting, file, scratch, output);
  if (!refusal.empty()) return failed(refusal);
  std::FILE* out = setting.mode == BatchMode::dry_run ? scratch.discard.get() : output.file.get();
  const FileJob job{.kind = setting.text ? TranslationKind::text : TranslationKind::worksheet,
                    .settings = settings,
                    .in = in.get(),
                    .in_name = file.input,
                    .out = out,
                    .out_name = file.output,
                    .size_hint = file_size_hint(in.get()),
                    .rules = setting.rules,
                    .worksheet_work = &scratch.worksheet};
  const FileTranslation done = translate_stream(job, *setting.search, scratch.search);
  FileResult result;
  result.counts = done.counts;
  if (done.failure) {
    result.outcome = FileOutcome::failed;
    result.error = failure_text(*done.failure, file.input);
    result.counts.bytes_out = 0;  // nothing of it is kept
    return result;
  }
  if (setting.stop->load()) return FileResult{};
  if (setting.mode != BatchMode::dry_run && !commit_output(output)) {
    return failed(output.failure_subject + ": " + output.failure_reason);
  }
  result.outcome = FileOutcome::translated;
  return result;
}

}  // namespace keyswap
