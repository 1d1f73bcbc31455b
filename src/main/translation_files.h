// The files of a translation, text or worksheet alike, opened and checked
// in one sequence before anything is written: the output must be none of
// the files the run reads, nor standard output, nor an existing file of the
// other kind, and both dictionaries must open as text.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/output_refusal.h"
#include "platform/replaced_output.h"
#include "platform/text_reader.h"

namespace keyswap {

struct TranslationNames {
  std::FILE* in = nullptr;      // the open input
  std::string_view input_role;  // "the input worksheet", "the input text"
  const char* out = nullptr;
  const char* from = nullptr;
  const char* to = nullptr;
  const char* catalogue = "";              // the message catalogue file, kept off limits
  OutputKind out_kind = OutputKind::text;  // what the output will hold
};

struct TranslationFiles {
  ReplacedOutput out;
  FilePtr from;
  FilePtr to;
  TextReader from_reader;  // readers over `from` and `to`, which have looked
  TextReader to_reader;    // at the first bytes already
};

// A file of the run that was refused, and why: its name or, for a file that
// did not open, what failed ("cannot open from dictionary 'x.dic'"); "is the
// input worksheet", "No such file or directory".
struct FileRefusal {
  std::string subject;
  std::string reason;
};

// Checks the output's name, opens the from and then the to dictionary,
// checks what an existing output holds and last opens the output. On a
// refusal nothing has been created and every file opened here is closed
// again; the caller reports it.
std::optional<FileRefusal> open_translation_files(const TranslationNames& names,
                                                  TranslationFiles& files);

// Opens the from and then the to dictionary, as open_translation_files
// does; on a refusal neither is left open.
std::optional<FileRefusal> open_dictionary_pair(const char* from, const char* to,
                                                TranslationFiles& files);

// Closes both dictionaries once they have been read.
void close_dictionaries(TranslationFiles& files);

}  // namespace keyswap
