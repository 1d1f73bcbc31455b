#include <new>

#include "fatal/fatal_error.h"
#include "main/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  // On a terminal the prompt that follows keyswap starts on a line of its own.
  keyswap::end_stdout_line_at_exit();
  try {
    return keyswap::run_command_line(argc, argv);
  } catch (const std::bad_alloc&) {
    keyswap::fatal_error(keyswap::OUT_OF_MEMORY);
  }
}
