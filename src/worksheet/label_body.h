// The parts of a label record body: five leading bytes, the text from byte
// 5 up to its NUL, and whatever follows the NUL.
#pragma once

#include <string_view>

#include "worksheet/record_format.h"

namespace keyswap {

struct LabelBody {
  std::string_view leading;   // the first LABEL_TEXT_OFFSET bytes (fewer if short)
  std::string_view text;      // from byte 5 up to the NUL, or to the end without one
  std::string_view trailing;  // after the NUL; empty without one
  bool terminated = false;    // a NUL stands at or after byte 5
};

// The most bytes the translated text of `label` may hold: the rest of the
// largest record body once its leading bytes, its NUL and the bytes after
// it are counted. A translation that passes it ends with "Label too long".
constexpr std::size_t text_room(const LabelBody& label) {
  return MAX_RECORD_LENGTH - label.leading.size() - 1 - label.trailing.size();
}

// Raises "Label too long", for a translated text that would pass
// text_room.
[[noreturn]] void fail_label_too_long();

// Splits a label record's body whose first NUL at or after byte 5 is
// body[nul] (npos for none, or for bodies of 5 bytes or fewer). A body
// with no such NUL is not terminated; its text runs to the end of the body
// (empty for bodies of 5 bytes or fewer).
inline LabelBody split_label_body_at(std::string_view body, std::size_t nul) {
  LabelBody parts;
  if (body.size() <= LABEL_TEXT_OFFSET) {
    parts.leading = body;
    return parts;
  }
  parts.leading = body.substr(0, LABEL_TEXT_OFFSET);
  if (nul == std::string_view::npos) {
    parts.text = body.substr(LABEL_TEXT_OFFSET);
    return parts;
  }
  parts.text = body.substr(LABEL_TEXT_OFFSET, nul - LABEL_TEXT_OFFSET);
  parts.trailing = body.substr(nul + 1);
  parts.terminated = true;
  return parts;
}

// Whether a label has text to translate; any other label record is
// written back as it was read.
constexpr bool translatable(const LabelBody& label) {
  return label.terminated && !label.text.empty();
}

// Splits a label record's body, looking for its NUL.
inline LabelBody split_label_body(std::string_view body) {
  return split_label_body_at(body, body.find('\0', LABEL_TEXT_OFFSET));
}

}  // namespace keyswap
