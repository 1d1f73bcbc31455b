// The file a run reads first: the worksheet, or the text after a "-".
#pragma once

#include <string_view>

#include "i18n/localized.h"
#include "platform/file.h"

namespace keyswap {

// The roles the first file of a run has, as diagnostics name them.
inline constexpr std::string_view WORKSHEET_ROLE = to_localize("worksheet");
inline constexpr std::string_view TEXT_ROLE = to_localize("input text");

// Opens `name`, the run's `role` ("worksheet", "input text"), for reading;
// a file that cannot be opened (a directory among them) is reported with
// "\n", MSG_NO_INPUT and a line on standard error that ends with `hint`,
// and gives null.
FilePtr open_run_input(const char* name, std::string_view role, std::string_view hint = {});

}  // namespace keyswap
