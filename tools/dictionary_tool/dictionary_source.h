// A dictionary file read in blocks, only as far as it is needed, and
// refused as early as it can be: a pipe or device serves as well as a
// regular file, and an endless or huge one costs neither time nor memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keyswap {

// The most bytes a dictionary file may have: more than a million entries
// of fifty bytes, far beyond any real dictionary, and few enough that
// keyswap can still load it: a file of one-letter lines takes keyswap
// about sixty times its size in memory, so this one about 4 GB.
inline constexpr std::uint64_t DICTIONARY_SIZE_LIMIT = std::uint64_t{64} << 20;

// What a refused file is said to be when it passes the limit.
std::string too_large_reason();

struct DictionarySource {
  std::string name;
  int fd = -1;
  std::string block;           // bytes read and not yet used
  std::size_t next = 0;        // first unused byte of `block`
  std::uint64_t read = 0;      // bytes read from the file so far
  bool file_ended = false;     // the end of the file has been read
  bool text_ended = false;     // the 0x1A or the end of the file was reached
  std::size_t line = 0;        // lines handed out so far
  std::uint64_t cut_line = 0;  // the line holding the 0x1A that ended the text, or 0
  std::string fault;           // why the file cannot serve, or empty

  DictionarySource() = default;
  DictionarySource(const DictionarySource&) = delete;
  DictionarySource& operator=(const DictionarySource&) = delete;
  ~DictionarySource();
};

// Opens `name` and reads its first bytes: refuses a file that cannot be
// opened, a directory, a regular file over the limit, a file whose first
// two bytes are NUL (as keyswap refuses it, as soon as they have come), and
// a binary file (most of the first 64 KiB are control bytes). Returns the
// reason, also kept in `source.fault`, or empty.
std::string open_dictionary_source(const std::string& name, DictionarySource& source);

enum class SourceLine { line, end, fault };

// The next line of the text as keyswap's reader gives it: without its line
// end (LF, or CR LF), NUL bytes kept, a last line without a line end still
// a line, nothing from a byte 0x1A on. `fault` when a read fails or the
// file passes the limit (`source.fault` says which).
SourceLine next_source_line(DictionarySource& source, std::string& line);

// Reads the whole text (up to a 0x1A or the end of the file) into `text`;
// false when a read fails or the file passes the limit.
bool read_source_text(DictionarySource& source, std::string& text);

// What lies behind the 0x1A that ended the text, counted and not kept.
struct TextTail {
  bool any = false;             // at least one byte follows the 0x1A
  std::uint64_t line_ends = 0;  // LFs among them
};

// Reads the rest of the file once its text has ended; false when a read
// fails or the file passes the limit.
bool read_source_tail(DictionarySource& source, TextTail& tail);

}  // namespace keyswap
