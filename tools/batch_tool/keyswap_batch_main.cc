// keyswap-batch's entry point: the program's name for its diagnostics, and the
// run layer's last word on a failure.
#include <new>

#include "batch_tool/batch_tool.h"
#include "catalogue/localization.h"
#include "fatal/diagnostic.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"

int main(int argc, char** argv) {
  keyswap::set_diagnostic_program("keyswap-batch");
  keyswap::start_localization();
  try {
    return keyswap::run_keyswap_batch(argc, argv);
  } catch (const keyswap::RunFailure& failure) {
    keyswap::end_with_failure(failure);
  } catch (const std::bad_alloc&) {
    keyswap::write_diagnostic(keyswap::localized("out of memory"));
    return 2;
  }
}
