// `keyswap-dict preview`: each text that a translation would change, before
// and after, with the replaced keywords marked.
#pragma once

#include <cstdio>

#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/shown_text.h"

namespace keyswap {

// How the marks are written: as [old→new] in plain text, or with colours
// for a terminal.
enum class PreviewStyle { plain, colour };

// The style for standard output: colour on a terminal that can show it
// (TERM set and not "dumb"), unless NO_COLOR is set to a value that is not
// empty. `no_color` and `term` are the variables' values, null when unset.
PreviewStyle preview_style(bool terminal, const char* no_color, const char* term);

// How one input is shown: the marks, the text's code page decoded for the
// reader (version-4 labels are in PC code page 850 whatever `shown` says),
// and what each place is headed by ("dir/a.wsf: " when several files are
// shown, or nothing).
struct PreviewView {
  PreviewStyle style = PreviewStyle::plain;
  const ShownText& shown;      // for texts not of a version-4 worksheet
  const ShownText& worksheet;  // for a version-4 worksheet's labels
  std::string place_prefix;
};

// Walks the open input and writes, for every label (or line) that the
// translation changes, its record (or line) number, the text before and the
// text after. Returns how many texts it showed.
std::size_t write_preview(std::FILE* out, InputWalk& walk, const SearchEngine& search,
                          const PreviewView& view);

// The line that ends a preview: "7 of 11 labels would change", with
// "lines" for a text file shown alone and "in 3 files" after several.
std::string preview_total(std::uint64_t changed, std::uint64_t texts, std::size_t files,
                          bool text_file, const Reader& reader);

}  // namespace keyswap
