#include <new>

#include "fatal/fatal_error.h"
#include "main/command_line.h"

int main(int argc, char** argv) {
  try {
    return keyswap::run_command_line(argc, argv);
  } catch (const std::bad_alloc&) {
    keyswap::fatal_error(keyswap::OUT_OF_MEMORY);
  }
}
