#include <new>

#include "catalogue/localization.h"
#include "console/console.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "main/command_line.h"

int main(int argc, char** argv) {
  // On a terminal the prompt that follows keyswap starts on a line of its own.
  keyswap::end_stdout_line_at_exit();
  keyswap::start_localization();
  // A failure that reaches the run layer ends the run as it says.
  try {
    return keyswap::run_command_line(argc, argv);
  } catch (const keyswap::RunFailure& failure) {
    keyswap::end_with_failure(failure);
  } catch (const std::bad_alloc&) {
    keyswap::fatal_error_about(keyswap::OUT_OF_MEMORY, keyswap::localized("out of memory"));
  }
}
