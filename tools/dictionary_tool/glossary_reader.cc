#include "dictionary_tool/glossary_reader.h"

#include <cerrno>
#include <string_view>

#include "dictionary_tool/glossary_csv.h"

namespace keyswap {

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 16;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::size_t SEPARATOR_LOOKAHEAD = std::size_t{1} << 20;

void advance(GlossaryPlace& place, char c) {
  ++place.offset;
  if (c == '\n') {
    ++place.line;
    place.column = 1;
  } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
    ++place.column;
  }
}

// Makes `count` bytes from `next` on available when the file has them;
// false when it has fewer.
bool have(GlossaryReader& reader, std::size_t count) {
  while (reader.block.size() - reader.next < count && !reader.at_end) {
    if (reader.next > 0) {
      reader.block.erase(0, reader.next);
      reader.next = 0;
    }
    const std::size_t held = reader.block.size();
    reader.block.resize(held + READ_SIZE);
    const std::size_t got = std::fread(reader.block.data() + held, 1, READ_SIZE, reader.file);
    reader.block.resize(held + got);
    if (got == 0) {
      reader.at_end = true;
      if (std::ferror(reader.file) != 0) {
        reader.failed = true;
        reader.error = errno;
      }
    }
  }
  return reader.block.size() - reader.next >= count;
}

char peek(const GlossaryReader& reader, std::size_t ahead = 0) {
  return reader.block[reader.next + ahead];
}

void take(GlossaryReader& reader) { advance(reader.place, reader.block[reader.next++]); }

// The line end at the reader: LF or CR LF; 0 when there is none.
std::size_t line_end_here(GlossaryReader& reader) {
  if (!have(reader, 1)) return 0;
  if (peek(reader) == '\n') return 1;
  if (peek(reader) == '\r' && have(reader, 2) && peek(reader, 1) == '\n') return 2;
  return 0;
}

// The byte order mark is passed over, and the separator judged by the
// first record, which is read ahead whole for it.
void start(GlossaryReader& reader) {
  reader.started = true;
  if (have(reader, BYTE_ORDER_MARK.size()) &&
      std::string_view(reader.block).substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
    reader.next = BYTE_ORDER_MARK.size();
    reader.place.offset = BYTE_ORDER_MARK.size();
  }
  // A comma outside quotes decides it; so does the end of the line, or of
  // the first SEPARATOR_LOOKAHEAD bytes of a longer one.
  bool quoted = false;
  for (std::size_t at = 0; at < SEPARATOR_LOOKAHEAD && have(reader, at + 1); ++at) {
    const char c = peek(reader, at);
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == ',')) break;
  }
  reader.separator = detect_separator(std::string_view(reader.block).substr(reader.next));
}

// Reads one field into `field` (or past it when `field` is null), leaving
// the reader on the separator or line end after it, or at the end.
bool read_field(GlossaryReader& reader, KeptField* field, std::size_t& record_bytes,
                GlossaryPlace& fault_at, std::string& reason) {
  KeptField ignored;
  KeptField& into = field != nullptr ? *field : ignored;
  into.present = true;
  into.start = reader.place;
  const auto keep = [&](char c) {
    if (field == nullptr) return;
    ++into.length;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++into.characters;
    if (into.length > LONGEST_KEPT_TERM) {
      into.cut = true;
      if (!into.control && (c == '\n' || c == '\r' || c == '\0' || c == '\x1A')) {
        into.control = true;
        into.control_byte = c;
        into.control_place = reader.place;
      }
      return;
    }
    into.text += c;
  };
  const auto too_long = [&]() {
    if (++record_bytes <= LONGEST_GLOSSARY_RECORD) return false;
    fault_at = into.start;
    reason = "the record that starts here is longer than " +
             std::to_string(LONGEST_GLOSSARY_RECORD >> 20) + " MiB";
    return true;
  };
  if (have(reader, 1) && peek(reader) == '"') {
    into.quoted = true;
    const GlossaryPlace quote = reader.place;
    take(reader);
    for (;;) {
      if (!have(reader, 1)) {
        fault_at = quote;
        reason = "the quoted field that starts here is not closed";
        return false;
      }
      if (too_long()) return false;
      const char c = peek(reader);
      if (c == '"') {
        if (have(reader, 2) && peek(reader, 1) == '"') {
          keep('"');
          take(reader);
          take(reader);
          continue;
        }
        take(reader);
        break;
      }
      keep(c);
      take(reader);
    }
    if (have(reader, 1) && peek(reader) != reader.separator && line_end_here(reader) == 0) {
      fault_at = reader.place;
      reason = "text after the closing quote of a field";
      return false;
    }
    return true;
  }
  while (have(reader, 1) && peek(reader) != reader.separator && line_end_here(reader) == 0) {
    if (too_long()) return false;
    keep(peek(reader));
    take(reader);
  }
  return true;
}

}  // namespace

RecordStep next_glossary_record(GlossaryReader& reader, GlossaryRecord& record,
                                GlossaryPlace& fault_at, std::string& reason) {
  if (!reader.started) start(reader);
  // Empty lines are no records.
  for (std::size_t blank; (blank = line_end_here(reader)) > 0;) {
    for (std::size_t i = 0; i < blank; ++i) take(reader);
  }
  if (!have(reader, 1)) return reader.failed ? RecordStep::read_error : RecordStep::end;
  record = GlossaryRecord{};
  record.start = reader.place;
  std::size_t record_bytes = 0;
  for (;;) {
    ++record.fields;
    KeptField* field = record.fields == reader.from_column ? &record.from
                       : record.fields == reader.to_column ? &record.to
                                                           : nullptr;
    if (!read_field(reader, field, record_bytes, fault_at, reason)) {
      return reader.failed ? RecordStep::read_error : RecordStep::fault;
    }
    // A column picked twice reads the same term twice.
    if (reader.from_column == reader.to_column && field != nullptr) record.to = record.from;
    if (have(reader, 1) && peek(reader) == reader.separator) {
      take(reader);
      continue;
    }
    for (std::size_t end = line_end_here(reader); end > 0; --end) take(reader);
    break;
  }
  return reader.failed ? RecordStep::read_error : RecordStep::record;
}

GlossaryPlace place_in_field(const KeptField& field, std::size_t index) {
  GlossaryPlace place = field.start;
  if (field.quoted) advance(place, '"');
  for (std::size_t i = 0; i < index && i < field.text.size(); ++i) {
    if (field.quoted && field.text[i] == '"') advance(place, '"');
    advance(place, field.text[i]);
  }
  return place;
}

}  // namespace keyswap
