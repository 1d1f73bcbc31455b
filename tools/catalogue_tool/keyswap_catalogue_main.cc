// keyswap-catalogue's entry point: the program's name for its diagnostics
// and the language of its messages.
#include "catalogue/localization.h"
#include "catalogue_tool/catalogue_tool.h"
#include "fatal/diagnostic.h"

int main(int argc, char** argv) {
  keyswap::set_diagnostic_program("keyswap-catalogue");
  keyswap::start_localization();
  return keyswap::run_keyswap_catalogue(argc, argv);
}
