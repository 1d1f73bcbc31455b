// The readable source form of a message catalogue: one message per line,
//   0x0301 Cannot open an output or dictionary file.
// a hex id, one blank, then the text to the end of the line. In the text
// \n is a line end, \\ a backslash, \s a blank and \xHH any byte but NUL;
// a blank at either end of a text is written \s so that none is invisible.
// A line with the id alone gives an empty text. Lines starting with # and
// blank lines are comments.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"

namespace keyswap {

// Message texts by id, as a source lists them and a catalogue holds them.
using MessageTexts = std::map<MessageId, std::string>;

struct SourceParse {
  MessageTexts texts;
  std::size_t error_line = 0;  // 1-based line of the first fault, 0 when none
  std::string error;           // empty when the whole source is well formed
};

// The id as a source writes it: "0x" and four upper-case hex digits.
std::string message_id_text(MessageId id);

// Reads a whole source. A CR before each line end is dropped, so sources
// saved with CR LF line ends read the same.
SourceParse parse_message_source(std::string_view source);

// Writes `texts` in ascending id order, one line each, every text escaped
// so that parse_message_source gives exactly `texts` back. Bytes from 0x80
// up are written as they stand where they form UTF-8, escaped elsewhere.
std::string format_message_source(const MessageTexts& texts);

}  // namespace keyswap
