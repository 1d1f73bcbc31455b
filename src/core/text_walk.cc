#include "core/text_walk.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_mode.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "search/letter_case.h"
#include "search/quoted_text.h"
#include "search/substitute.h"
#include "search/text_window.h"

namespace keyswap {

namespace {

// The bytes a window holds, as keywords are matched in them and as they
// are copied: the same bytes, unless quoted strings are hidden from the
// match.
struct WindowText {
  std::string_view match;
  std::string_view source;
  const CaseRule* case_rule = nullptr;
};

SubstitutionText piece_text(const WindowText& text, std::size_t from, std::size_t size) {
  SubstitutionText piece{text.match.substr(from, size), text.source.substr(from, size), nullptr};
  piece.output_limit = TEXT_OUTPUT_LIMIT;
  piece.case_rule = text.case_rule;
  return piece;
}

// Where the pieces of `text` begin: 0, then the byte after a line end near
// each further share of the block, as many as the search gains from. No keyword holds a line end,
// and the byte after one is the start of a word, so the pieces are independent texts.
std::size_t cut_pieces(const SearchEngine& search, std::string_view text, std::size_t begin,
                       std::array<std::size_t, MAX_TOGETHER + 1>& starts) {
  std::size_t count = 1;
  starts[0] = 0;
  const std::size_t wanted = streams_for(search, text.size());
  for (std::size_t k = 1; k < wanted; ++k) {
    const std::size_t from = std::max(starts[count - 1] + begin + 1, text.size() * k / wanted);
    const std::size_t cut = text.find('\n', from);
    if (cut == std::string_view::npos || cut + 1 >= text.size()) break;
    starts[count++] = cut + 1;
  }
  starts[count] = text.size();
  return count;
}

// Translates one block of the input, its pieces together.
void translate_block(const SearchEngine& search, SearchScratch& scratch, const WindowText& text,
                     std::size_t begin, bool more_follows, bool listed,
                     TranslatedBlock& translated) {
  for (std::string& part : translated.parts) part.clear();
  for (std::vector<Replacement>& made : translated.replacements) made.clear();
  translated.replaced.fill(0);
  std::array<std::size_t, MAX_TOGETHER + 1>& starts = translated.starts;
  const std::size_t count = cut_pieces(search, text.source, begin, starts);
  translated.count = count;
  std::array<SubstitutionText, MAX_TOGETHER> texts{};
  for (std::size_t i = 0; i < count; ++i) {
    texts[i] = piece_text(text, starts[i], starts[i + 1] - starts[i]);
    if (listed) {
      texts[i].replacements = &translated.replacements[i];
    } else {
      texts[i].replaced = &translated.replaced[i];
    }
  }
  // Only the last piece may have more text behind it.
  auto job = [&](std::size_t i) {
    return SubstitutionJob{texts[i], i == 0 ? begin : 0, i + 1 == count && more_follows,
                           translated.parts[i]};
  };
  static_assert(MAX_TOGETHER == 2, "one job per piece");
  const std::array<SubstitutionJob, MAX_TOGETHER> jobs = {job(0), job(1)};
  std::array<std::size_t, MAX_TOGETHER> stops{};
  substitute_together(search, scratch, std::span(jobs.data(), count),
                      std::span(stops.data(), count));
  for (std::size_t i = 0; i < count; ++i) {
    if (translated.parts[i].size() > TEXT_OUTPUT_LIMIT || i + 1 == count) {
      translated.full = translated.parts[i].size() > TEXT_OUTPUT_LIMIT;
      translated.stop = starts[i] + stops[i];
      translated.count = i + 1;
      // The pieces after a full one are translated again once it is done.
      for (std::size_t later = i + 1; later < count; ++later) {
        translated.parts[later].clear();
        translated.replacements[later].clear();
        translated.replaced[later] = 0;
      }
      return;
    }
  }
}

void write_or_fail(std::FILE* out, std::string_view out_name, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    raise_failure_about(FILE_WRITE_ERROR, file_failure("write", "output", out_name),
                        system_reason(errno));
  }
}

}  // namespace

TextStep next_text_block(TextWalk& walk, const SearchEngine& search, SearchScratch& scratch) {
  TextWindow& window = walk.window;
  if (walk.started) {
    if (window.at_end && !walk.translated.full) return TextStep::end;
    const std::size_t dropped = advance_text_window(window, walk.translated.stop);
    if (walk.rules.skip_quoted) drop_from_window(walk.quoted, walk.held, dropped);
  }
  walk.started = true;
  // After a translation that stopped at the output limit, the rest of the
  // window is translated before any more is read.
  if (!window.at_end && !walk.translated.full && !read_text_block(window)) {
    walk.error = errno;
    return TextStep::read_failed;
  }
  walk.held = held_text(window);
  walk.begin = window.begin;
  const CaseRule* case_rule = walk.rules.keep_case ? &ASCII_CASE : nullptr;
  const WindowText text{walk.rules.skip_quoted ? mask_window(walk.quoted, walk.held) : walk.held,
                        walk.held, case_rule};
  translate_block(search, scratch, text, window.begin, !window.at_end, walk.list_replacements,
                  walk.translated);
  return TextStep::block;
}

TextPiece text_piece(const TextWalk& walk, std::size_t i) {
  const TranslatedBlock& translated = walk.translated;
  const std::size_t from = translated.starts[i];
  const std::size_t to = i + 1 == translated.count ? translated.stop : translated.starts[i + 1];
  return TextPiece{walk.held.substr(from, to - from), i == 0 ? walk.begin : 0, translated.parts[i],
                   translated.replacements[i]};
}

bool text_walk_ended(const TextWalk& walk) { return walk.window.at_end && !walk.translated.full; }

std::uint64_t translate_lines(std::FILE* in, std::string_view in_name, std::FILE* out,
                              std::string_view out_name, const SearchEngine& search,
                              SearchScratch& scratch, const TranslationRules& rules) {
  TextWalk walk;
  walk.window.in = in;
  walk.rules = rules;
  walk.list_replacements = false;
  std::uint64_t replaced = 0;
  for (;;) {
    const TextStep step = next_text_block(walk, search, scratch);
    if (step == TextStep::end) return replaced;
    if (step == TextStep::read_failed) {
      raise_failure_about(FILE_READ_ERROR, file_failure("read", "input text", in_name),
                          system_reason(walk.error));
    }
    for (std::size_t i = 0; i < walk.translated.count; ++i) {
      write_or_fail(out, out_name, walk.translated.parts[i]);
      replaced += walk.translated.replaced[i];
    }
  }
}

}  // namespace keyswap
