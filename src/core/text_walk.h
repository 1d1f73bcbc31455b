// A text file walked as keyswap translates it: read through a TextWindow
// in large blocks, each block translated in up to MAX_TOGETHER pieces cut
// at line ends and scanned together, quoted strings hidden from the match
// by one quote state carried from window to window. The walk hands out each
// block's pieces, translated: keyswap's text mode writes them, keyswap-dict
// takes them apart line by line.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/quoted_text.h"
#include "search/substitute.h"
#include "search/text_window.h"
#include "search/translation_rules.h"

namespace keyswap {

// The translation of one block, in up to MAX_TOGETHER parts in order.
struct TranslatedBlock {
  std::array<std::string, MAX_TOGETHER> parts;
  std::array<std::vector<Replacement>, MAX_TOGETHER> replacements;  // made in each part
  std::array<std::size_t, MAX_TOGETHER> replaced{};    // of them, those that wrote a to-word
  std::array<std::size_t, MAX_TOGETHER + 1> starts{};  // where each part's text begins
  std::size_t count = 0;                               // parts translated
  std::size_t stop = 0;  // where translation stopped, as substitute_span says
  bool full = false;     // stopped because the output reached its limit
};

struct TextWalk {
  TextWindow window;  // its `in` set by the caller
  TranslationRules rules{};
  QuotedWindow quoted;  // with skip_quoted only
  TranslatedBlock translated;
  // Whether each replacement is listed (TextPiece::replacements), or only
  // counted (TranslatedBlock::replaced), which is all a translation needs.
  bool list_replacements = true;
  std::string_view held;  // the window's bytes as the block was translated
  std::size_t begin = 0;  // where in `held` the block's translation began
  bool started = false;
  int error = 0;  // the errno of a failed read
};

enum class TextStep { block, end, read_failed };

// Translates the next block of the walk's input: TextStep::block with its
// pieces ready (text_piece), until the input is translated (end) or a read
// fails (read_failed, with `error` set). The pieces stay valid until the
// next call.
TextStep next_text_block(TextWalk& walk, const SearchEngine& search, SearchScratch& scratch);

// One piece of the block just translated: `source` from the start of the
// text the search was given, translated from `begin` on (the byte before
// it is context), into `translated`; the replacements' starts are counted
// in `source`. A piece after the first begins a line.
struct TextPiece {
  std::string_view source;
  std::size_t begin = 0;
  std::string_view translated;
  std::span<const Replacement> replacements;
};

TextPiece text_piece(const TextWalk& walk, std::size_t i);

// Whether the block just translated was the input's last.
bool text_walk_ended(const TextWalk& walk);

}  // namespace keyswap
