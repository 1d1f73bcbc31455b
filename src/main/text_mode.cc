#include "main/text_mode.h"

#include "catalogue/message_output.h"

namespace keyswap {

bool translate_text_file(FilePtr in, const char* out_name, const char* from_name,
                         const char* to_name) {
  if (output_is_an_input(out_name, in.get(), from_name, to_name)) {
    write_message(MSG_NO_FILE);
    return false;
  }
  FilePtr out = open_file(out_name, "wb");
  if (!out) {
    write_message(MSG_NO_FILE);
    return false;
  }
  FilePtr from = open_file(from_name, "rt");
  if (!from) {
    write_message(MSG_NO_FILE);
    close_output(out);
    return false;
  }
  FilePtr to = open_file(to_name, "rt");
  if (!to) {
    write_message(MSG_NO_FILE);
    close_output(out);
    return false;
  }
  Dictionary dictionary;
  load_dictionary(dictionary, from.get(), to.get());
  close_file(from);
  close_file(to);
  use_large_buffer(in.get());
  use_large_buffer(out.get());
  translate_lines(in.get(), out.get(), dictionary);
  free_dictionary(dictionary);
  close_file(in);
  close_output(out);
  return true;
}

}  // namespace keyswap
