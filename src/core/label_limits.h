// The labels of a translated worksheet whose text passes what the
// worksheet's program shows of a label, found in the translation's bytes as
// they pass on their way out, in pieces of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keyswap {

struct OverLimitLabel;

// Where the reading of the records stands between two pieces.
struct LabelLimits {
  std::uint16_t label_record_type = 0;
  std::size_t limit = 0;
  std::uint64_t record = 0;      // records begun, the current one included
  std::uint64_t label = 0;       // label records begun
  unsigned char header[4] = {};  // of the current record, while it is read
  std::size_t header_held = 0;   // bytes of `header` read; 4 once the body is read
  std::size_t body_left = 0;     // of the current record's body
  std::size_t body_read = 0;     // of the current record's body
  bool in_label = false;
  bool text_ended = false;        // the label's NUL has been read
  std::size_t text_length = 0;    // of the label's text so far
  unsigned char leading[5] = {};  // the label's first bytes: its cell
};

// Reads on through `bytes`, the next piece of the translation, and appends
// each label found over the limit to `over`.
void watch_label_limits(LabelLimits& limits, std::string_view bytes,
                        std::vector<OverLimitLabel>& over);

}  // namespace keyswap
