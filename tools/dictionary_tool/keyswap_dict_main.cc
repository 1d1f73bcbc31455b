// keyswap-dict's entry point: the program's name for its diagnostics, and the
// run layer's last word on a failure.
#include <clocale>
#include <new>

#include "catalogue/localization.h"
#include "dictionary_tool/dictionary_tool.h"
#include "fatal/diagnostic.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"

int main(int argc, char** argv) {
  keyswap::set_diagnostic_program("keyswap-dict");
  keyswap::start_localization();
  // Views are shown in the reader's character set and figures grouped as
  // the locale groups them.
  std::setlocale(LC_ALL, "");
  // A failure of the shared libraries (a worksheet that cannot be read
  // further, say) ends the run as it says.
  try {
    return keyswap::run_keyswap_dict(argc, argv);
  } catch (const keyswap::RunFailure& failure) {
    keyswap::end_with_failure(failure);
  } catch (const std::bad_alloc&) {
    keyswap::write_diagnostic(keyswap::localized("out of memory"));
    return 2;
  }
}
