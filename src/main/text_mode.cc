/*
 * Runs one text translation from open files to committed output. The names are checked and the
 * files opened first, the two dictionaries become a search engine, the input is streamed through
 * it, and the output is committed last. Only a refused file gives false.
 */
#include "main/text_mode.h"

#include "catalogue/message_output.h"
#include "dictionary/translation_files.h"
#include "fatal/diagnostic.h"

namespace keyswap {

bool translate_text_file(FilePtr in, const char* in_name, const char* out_name,
                         const char* from_name, const char* to_name) {
  const TranslationNames names{.in = in.get(),
                               .input_role = "the input text",
                               .out = out_name,
                               .from = from_name,
                               .to = to_name,
                               .catalogue = loaded_catalogue_file().c_str(),
                               .out_kind = OutputKind::text};
  TranslationFiles files;
  if (const auto refusal = open_translation_files(names, files)) {
    write_message(MSG_NO_FILE);
    write_diagnostic(refusal->subject, refusal->reason);
    return false;
  }
  Dictionary dictionary;
  load_dictionary(dictionary, files.from_reader, files.to_reader);
  SearchEngine search;
  build_search(search, dictionary);
  // load_dictionary has finished with both readers, so their streams need not stay open during the
  // translation.
  close_dictionaries(files);
  // setvbuf must come before a stream's first read or write, hence ahead of translate_lines.
  use_large_buffer(in.get());
  use_large_buffer(files.out.file.get());
  translate_lines(in.get(), in_name, files.out.file.get(), files.out.name, search);
  free_search(search);
  free_dictionary(dictionary);
  close_file(in);
  commit_output_or_fail(files.out);
  return true;
}

}  // namespace keyswap
