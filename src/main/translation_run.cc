/*
 * Carries one translation from an open input to a committed output. Refused files come back as
 * false, while a later failure goes to `end_with_failure`. The dictionary pair is loaded and
 * turned into a search, and the input then passes through that search into a temporary output,
 * which replaces the named file only at the commit.
 */
#include "main/translation_run.h"

#include "catalogue/message_output.h"
#include "core/file_translation.h"
#include "dictionary/dictionary.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "main/translation_files.h"
#include "search/search_engine.h"

namespace keyswap {

bool translate_file(TranslationKind kind, const WorksheetSettings& settings, FilePtr in,
                    const char* in_name, const char* out_name, const char* from_name,
                    const char* to_name) {
  const bool worksheet = kind == TranslationKind::worksheet;
  const TranslationNames names{
      .in = in.get(),
      .input_role = worksheet ? to_localize("the input worksheet") : to_localize("the input text"),
      .out = out_name,
      .from = from_name,
      .to = to_name,
      .catalogue = loaded_catalogue_file().c_str(),
      .out_kind = worksheet ? OutputKind::worksheet : OutputKind::text};
  TranslationFiles files;
  // `in` still owns the input here, so returning closes it.
  if (const auto refusal = open_translation_files(names, files)) {
    write_message(MSG_NO_FILE);
    write_diagnostic(refusal->subject, refusal->reason);
    return false;
  }
  std::FILE* out = files.out.file.get();
  // Set before the first write, as setvbuf requires.
  use_large_buffer(out);
  Dictionary dictionary;
  // The process ends as it would have where a failure arose; the exit
  // removes the temporary file.
  if (auto failure = load_dictionary(dictionary, files.from_reader, files.to_reader)) {
    end_with_failure(*failure);
  }
  const SearchBuild built = build_search(dictionary);
  if (built.failure) end_with_failure(*built.failure);
  const SearchEngine& search = built.search;
  // Loading has read both files, so they need not stay open during the translation.
  close_dictionaries(files);
  SearchScratch scratch;
  // The job only borrows the streams; `in` and `files` go on owning them.
  const FileJob job{.kind = kind,
                    .settings = settings,
                    .in = in.get(),
                    .in_name = in_name,
                    .out = out,
                    .out_name = files.out.name,
                    .size_hint = file_size_hint(in.get())};
  const FileTranslation done = translate_stream(job, search, scratch);
  if (done.failure) end_with_failure(*done.failure);
  free_dictionary(dictionary);
  close_file(in);
  // A failed commit ends the run too, so true means the output is in place.
  if (auto failure = commit_output_failure(files.out)) end_with_failure(*failure);
  // Written as they are, and said once the output is in place.
  if (!done.over_limit_notice.empty()) write_diagnostic(in_name, done.over_limit_notice);
  return true;
}

}  // namespace keyswap
