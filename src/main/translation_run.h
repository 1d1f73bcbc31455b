// The one sequence both translations follow, text and worksheet alike: the
// files opened and checked, the dictionary loaded, the input translated into
// the output, the output committed.
#pragma once

#include "core/file_translation.h"
#include "platform/file.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// Translates `in` (named `in_name`), a text or a worksheet with the
// settings `settings`, into `out_name` through the dictionary pair; the output
// replaces `out_name` once it is complete. Reports an output or dictionary
// that cannot be used ("\n" and MSG_NO_FILE, and a line on standard error)
// and returns false; returns true once the translation is complete. Every
// stream is closed on return; failures in the middle of the run end it.
bool translate_file(TranslationKind kind, const WorksheetSettings& settings, FilePtr in,
                    const char* in_name, const char* out_name, const char* from_name,
                    const char* to_name);

}  // namespace keyswap
