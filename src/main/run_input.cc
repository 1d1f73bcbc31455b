#include "main/run_input.h"

#include <cerrno>

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"

namespace keyswap {

FilePtr open_run_input(const char* name) {
  FilePtr in = open_input_file(name);
  if (!in) {
    write_message(MSG_NO_INPUT);
    write_diagnostic(name, open_failure_reason(errno));
  }
  return in;
}

}  // namespace keyswap
