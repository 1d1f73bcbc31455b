/*
 * Writes a group of output files in two phases, so that a failure while writing comes before any
 * old file is replaced. write_files first checks every name for a refusal, then opens, fills and
 * flushes each replacement, and only then commits them in the order given. The first failure ends
 * the run with a diagnostic naming the file.
 */
#include "dictionary_tool/written_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fatal/diagnostic.h"
#include "platform/output_refusal.h"
#include "platform/replaced_output.h"
#include "platform/text_writer.h"

namespace keyswap {

namespace {

// The reason is read from errno, so it has to be called straight after the step that failed.
bool fail(const std::string& name) {
  write_diagnostic(name, std::string("cannot be written: ") + std::strerror(errno));
  return false;
}

// A worksheet named where a dictionary, a glossary or a page is written is
// most likely a slip in the order of the names: it is kept, and nothing is
// written.
bool refuses_existing(const std::vector<WrittenFile>& files) {
  for (const WrittenFile& file : files) {
    const std::string refusal = existing_output_refusal(file.name.c_str(), OutputKind::text);
    if (!refusal.empty()) {
      write_diagnostic(file.name, refusal);
      return true;
    }
  }
  return false;
}

}  // namespace

bool overwrites(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (output == input || names_same_file(output.c_str(), input.c_str())) return true;
  }
  return false;
}

bool write_files(const std::vector<WrittenFile>& files) {
  if (refuses_existing(files)) return false;
  std::vector<ReplacedOutput> outputs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const WrittenFile& file = files[i];
    if (!open_replaced_output(file.name.c_str(), outputs[i])) return fail(file.name);
    std::FILE* out = outputs[i].file.get();
    errno = 0;
    const bool written = file.text_line_ends ? write_text(out, file.bytes)
                                             : std::fwrite(file.bytes.data(), 1, file.bytes.size(),
                                                           out) == file.bytes.size();
    // Flushing here brings out errors of bytes still buffered, such as a full disk, before the
    // commit loop starts.
    if (!written || std::fflush(out) != 0 || std::ferror(out) != 0) {
      // errno was cleared before writing; if the failure left it at 0, the message would name no
      // error, so a general I/O error stands in.
      if (errno == 0) errno = EIO;
      return fail(file.name);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!commit_output(outputs[i])) return fail(files[i].name);
  }
  return true;
}

}  // namespace keyswap
