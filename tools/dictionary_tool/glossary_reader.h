// A glossary read record by record from a stream: UTF-8, with or without
// a byte order mark, records ending with LF or CR LF (the last one may
// lack it; an empty line is no record), fields quoted as RFC 4180 has it
// (a field in quotes may hold the separator, line ends and doubled
// quotes; an unquoted field is taken as it stands, a quote inside
// included), the separator judged by the first record (detect_separator).
// Only the two columns asked for are kept: what it holds is bounded by its
// longest record, not by the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace keyswap {

// Where a byte of the glossary stands: its offset, and its line and column
// (both from 1; the column counts UTF-8 characters, the byte order mark
// not among them).
struct GlossaryPlace {
  std::uint64_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;
};

// A term is kept by at most this many bytes: longer than any term a
// dictionary line holds in any code page, so that a longer one is only
// measured, and a line of megabytes costs no copy of itself.
inline constexpr std::size_t LONGEST_KEPT_TERM = 1024;

// One of the columns kept of a record.
struct KeptField {
  bool present = false;  // the record has this column
  bool quoted = false;
  std::string text;        // without its quotes, doubled quotes undone; its first bytes when cut
  GlossaryPlace start;     // of its first byte (its quote, if any)
  bool cut = false;        // longer than LONGEST_KEPT_TERM: `text` holds the first bytes
  std::size_t length = 0;  // of the whole term
  std::size_t characters = 0;  // UTF-8 characters in it (bytes that begin one)
  // The first line end, NUL or 0x1A in a cut term, which no dictionary
  // line holds, and where it stands.
  bool control = false;
  char control_byte = 0;
  GlossaryPlace control_place;
};

struct GlossaryRecord {
  GlossaryPlace start;
  std::size_t fields = 0;  // how many the record has
  KeptField from;
  KeptField to;
};

struct GlossaryReader {
  std::FILE* file = nullptr;
  std::size_t from_column = 1;  // counted from 1
  std::size_t to_column = 2;
  std::string block;  // bytes read, [next, block.size()) not used yet
  std::size_t next = 0;
  bool at_end = false;  // the file has no more bytes
  bool failed = false;  // a read failed
  int error = 0;
  GlossaryPlace place;  // of block[next]
  char separator = ',';
  bool started = false;  // the byte order mark and separator are settled
};

enum class RecordStep { record, end, fault, read_error };

// A record too long for a dictionary's terms: past this, a record is a
// fault, so that an endless line (a device) ends.
inline constexpr std::size_t LONGEST_GLOSSARY_RECORD = std::size_t{64} << 20;

// Reads the next record. On a fault (a quoted field not closed, text after
// a closing quote, a record too long), `fault_at` and `reason` say where
// and why; the reader cannot go on.
RecordStep next_glossary_record(GlossaryReader& reader, GlossaryRecord& record,
                                GlossaryPlace& fault_at, std::string& reason);

// The place of byte `index` of a kept field's text in the file.
GlossaryPlace place_in_field(const KeptField& field, std::size_t index);

}  // namespace keyswap
