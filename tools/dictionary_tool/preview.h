// `keyswap-dict preview`: each text that a translation would change, before
// and after, with the replaced keywords marked.
#pragma once

#include <cstdio>

#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"

namespace keyswap {

// How the marks are written: as [old→new] in plain text, or with colours
// for a terminal.
enum class PreviewStyle { plain, colour };

// The style for standard output: colour on a terminal that can show it
// (TERM set and not "dumb"), unless NO_COLOR is set to a value that is not
// empty. `no_color` and `term` are the variables' values, null when unset.
PreviewStyle preview_style(bool terminal, const char* no_color, const char* term);

// Walks the open input and writes, for every label (or line) that the
// translation changes, its record (or line) number, the text before and the
// text after. Version-4 labels are shown in PC code page 850, as keyswap
// lists them. Ends with a line that counts the changed texts.
void write_preview(std::FILE* out, InputWalk& walk, const SearchEngine& search, PreviewStyle style);

}  // namespace keyswap
