// Line input with the text conventions of the systems keyswap comes from:
// a CR directly before an LF is dropped, any other CR is an ordinary byte,
// and a byte 0x1A ends the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace keyswap {

inline constexpr unsigned char TEXT_END_OF_FILE = 0x1A;

enum class LineRead { line, end, error };

// Reads its file's descriptor directly, taking whatever a read delivers, so
// that a line is returned as soon as its line end has arrived: a pipe kept
// open after the last line needed does not hold the reader. The stream must
// not have been read through before. Streams without a descriptor (memory
// streams) are read through the standard library instead.
struct TextReader {
  std::FILE* file = nullptr;
  std::string block;       // bytes read from the file, [next, filled) not yet used
  std::size_t next = 0;    // first unused byte of `block`
  std::size_t filled = 0;  // end of the bytes read into `block`
  bool ended = false;      // end of file or 0x1A reached
  bool failed = false;     // a read failed
  int error = 0;           // the errno of the failed read
  const char* name = "";   // the file's name, for what a failure says
  const char* role = "";   // what the run reads it as: "from dictionary"
};

TextReader make_text_reader(std::FILE* file, const char* name = "");

// Reads the next line into `line`, without its line end. A last line that
// has no line end is still a line. The line's text ends at its first NUL
// byte: the rest of the line is read past without being kept, however long
// it is. Yields LineRead::end when nothing is left and LineRead::error when
// the stream fails before that.
LineRead read_text_line_to_nul(TextReader& reader, std::string& line);

// As read_text_line_to_nul, but the line is appended to `text`, which keeps
// what it held: many lines read into one buffer with no copy between.
LineRead append_text_line_to_nul(TextReader& reader, std::string& text);

// True when the text starts with two NUL bytes, as a worksheet's first
// record does and no text does. Reads no further than it must to know.
bool starts_with_two_nuls(TextReader& reader);

}  // namespace keyswap
