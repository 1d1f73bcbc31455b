// A worksheet input classified by its version word, and the one refusal of
// a version keyswap does not translate, as every program reports it.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "fatal/run_failure.h"
#include "worksheet/worksheet.h"

namespace keyswap {

struct WorksheetInput {
  WorksheetSettings settings;         // the worksheet's own, where it is not refused
  std::optional<RunFailure> refusal;  // a version-6 worksheet
};

// Reads the version word of `in`, opened and not yet read, and gives the
// settings the worksheet named `name` is walked with, or its refusal.
WorksheetInput classify_worksheet_input(std::FILE* in, std::string_view name);

}  // namespace keyswap
