// The two worksheet runs: open the worksheet, classify it by its version
// word, set the run settings and hand it to the listing or the translation.
#pragma once

namespace keyswap {

// Lists the label texts of `worksheet` into its ".lst" file. Returns the
// exit status.
int list_worksheet(const char* worksheet);

// Translates `worksheet` into `out_name` through the dictionary pair.
// Returns the exit status.
int translate_worksheet_file(const char* worksheet, const char* out_name, const char* from_name,
                             const char* to_name);

}  // namespace keyswap
