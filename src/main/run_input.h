// The file a run reads first: the worksheet, or the text after a "-".
#pragma once

#include "platform/file.h"

namespace keyswap {

// Opens `name` for reading; a file that cannot be opened (a directory among
// them) is reported with "\n", MSG_NO_INPUT and a line on standard error,
// and gives null.
FilePtr open_run_input(const char* name);

}  // namespace keyswap
