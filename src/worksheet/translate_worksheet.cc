/*
 * Translates one worksheet, already open, into a named output with a pair of dictionaries. A
 * refused output name or a file that will not open gives one and the same message, closes whatever
 * is open by then, `in` included, and returns false. Both dictionaries are loaded before the first
 * label is walked.
 */
#include "catalogue/message_output.h"
#include "dictionary/dictionary.h"
#include "platform/file.h"
#include "worksheet/worksheet.h"

namespace keyswap {

bool translate_worksheet(FilePtr in, const char* in_name, const char* out_name,
                         const char* from_name, const char* to_name) {
  // Has to come before the open below: "wb" empties an existing file, so an output naming an input
  // would destroy it.
  if (output_is_an_input(out_name, in.get(), from_name, to_name)) {
    write_message(MSG_NO_FILE);
    close_file(in);
    return false;
  }
  FilePtr out = open_file(out_name, "wb");
  if (!out) {
    write_message(MSG_NO_FILE);
    close_file(in);
    return false;
  }
  use_large_buffer(out.get());
  FilePtr from = open_file(from_name, "rt");
  if (!from) {
    write_message(MSG_NO_FILE);
    close_output(out);
    close_file(in);
    return false;
  }
  FilePtr to = open_file(to_name, "rt");
  if (!to) {
    write_message(MSG_NO_FILE);
    close_output(out);
    close_file(in);
    close_file(from);
    return false;
  }
  Dictionary dictionary;
  load_dictionary(dictionary, from.get(), to.get());
  close_file(from);
  close_file(to);
  translate_labels(in.get(), in_name, out.get(), dictionary);
  free_dictionary(dictionary);
  close_file(in);
  close_output(out);
  return true;
}

}  // namespace keyswap
