#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "worksheet/record_format.h"
#include "worksheet/worksheet.h"

namespace keyswap {

WorksheetSettings settings_for_kind(WorksheetKind kind) {
  if (kind == WorksheetKind::version_4) return WorksheetSettings{LABEL_RECORD_TYPE_V4, true, 239};
  return WorksheetSettings{LABEL_RECORD_TYPE_OTHER, false, 511};
}

WorksheetKind detect_worksheet_kind(std::FILE* in) {
  // The version word is the first record's body.
  for (std::size_t skipped = 0; skipped < RECORD_HEADER_SIZE; ++skipped) std::fgetc(in);
  // EOF is outside 0..255, so a file too short for the version word falls
  // through every test below.
  const int low = std::fgetc(in);
  const int high = std::fgetc(in);
  if (high == 0x04 && (low == 0x04 || low == 0x05 || low == 0x06)) return WorksheetKind::version_4;
  if (high == 0x10 && low == 0x00) return WorksheetKind::version_16;
  if (high == 0x06 && low == 0x00) return WorksheetKind::version_6;
  return WorksheetKind::other;
}

namespace {

// Input is read this much at a time; the output is written once it holds
// this much.
constexpr std::size_t WALK_BLOCK_SIZE = std::size_t{1} << 20;
// Room for one block behind the unwalked rest of the one before, which is
// at most one record.
constexpr std::size_t BLOCK_CAPACITY = WALK_BLOCK_SIZE + RECORD_HEADER_SIZE + MAX_RECORD_LENGTH;

[[noreturn]] void fail_cut_short(const RecordWalk& walk) {
  const std::uint64_t at = walk.block_offset + walk.position;
  const std::string offset = std::to_string(at);
  std::string reason =
      walk.position == walk.filled
          ? localized_format("the file ends at byte %s before its end record", {offset})
          : localized_format("record at byte %s runs past the end of the file", {offset});
  if (walk.starts_like_worksheet) {
    reason += localized("; the worksheet is cut short");
  } else {
    reason += localized_format("; not a worksheet? text files are translated with keyswap -%s ...",
                               {walk.name});
  }
  raise_failure_about(FILE_READ_ERROR, file_failure("read", "worksheet", walk.name), reason);
}

void write_output(RecordWalk& walk) {
  if (walk.output != nullptr) write_gathered(*walk.output);
}

// Writes the walk's output once it has gathered a block's worth.
void write_output_when_full(RecordWalk& walk) {
  if (walk.output != nullptr && walk.output->bytes.size() >= WALK_BLOCK_SIZE) {
    write_gathered(*walk.output);
  }
}

// Copies block[from, to), whole records that are not labels.
void copy_run(RecordWalk& walk, std::size_t from, std::size_t to) {
  if (walk.output != nullptr && to > from) walk.output->bytes.append(walk.block, from, to - from);
}

// Moves the unwalked rest to the front of the block and reads the next
// block behind it. Returns false when the input has no further byte.
bool read_more(RecordWalk& walk) {
  if (walk.input_ended) return false;
  const std::size_t rest = walk.filled - walk.position;
  std::memmove(walk.block.data(), walk.block.data() + walk.position, rest);
  walk.block_offset += walk.position;
  walk.position = 0;
  const std::size_t got = std::fread(walk.block.data() + rest, 1, walk.capacity - rest, walk.in);
  walk.filled = rest + got;
  if (walk.block_offset == 0 && walk.filled >= RECORD_HEADER_SIZE) {
    const RecordHeader first = read_record_header(walk.block.data());
    walk.starts_like_worksheet =
        first.type == VERSION_RECORD_TYPE && first.length == VERSION_RECORD_LENGTH;
  }
  if (got < walk.capacity - rest) {
    if (std::ferror(walk.in) != 0) {
      raise_failure_about(FILE_READ_ERROR, file_failure("read", "worksheet", walk.name),
                          system_reason(errno));
    }
    walk.input_ended = true;
  }
  return got > 0;
}

// What a walk over the records lying whole in the block met.
enum class Met { label, end_record, block_end };

// Passes the records that lie whole in the block from walk.position on, up
// to the first label (which it passes too, with its body in `body`), the
// end record (left unwalked) or the end of the block; `label_at` is where
// the label's header begins.
Met walk_block(RecordWalk& walk, std::string_view& body, std::size_t& label_at) {
  const std::uint16_t label_type = walk.settings.label_record_type;
  const char* bytes = walk.block.data();
  while (walk.filled - walk.position >= RECORD_HEADER_SIZE) {
    const RecordHeader header = read_record_header(bytes + walk.position);
    const std::size_t record_end = walk.position + RECORD_HEADER_SIZE + header.length;
    if (record_end > walk.filled) break;
    if (header.type == END_RECORD_TYPE) return Met::end_record;
    if (header.type == label_type) {
      label_at = walk.position;
      body = std::string_view(bytes + walk.position + RECORD_HEADER_SIZE, header.length);
      walk.position = record_end;
      ++walk.labels_seen;
      return Met::label;
    }
    walk.position = record_end;
  }
  return Met::block_end;
}

// The input bytes a block holds for an input of `size_hint` bytes: the
// whole input in one read where it is small, and never less than one
// record, so that the unwalked rest of a block (at most one record) always
// leaves room to read more.
std::size_t block_capacity(std::uint64_t size_hint) {
  constexpr std::size_t LEAST = RECORD_HEADER_SIZE + MAX_RECORD_LENGTH + 1;
  if (size_hint >= BLOCK_CAPACITY) return BLOCK_CAPACITY;
  return std::max(LEAST, static_cast<std::size_t>(size_hint) + 1);
}

}  // namespace

void write_gathered(WorksheetOutput& output) {
  if (output.bytes.empty()) return;
  if (std::fwrite(output.bytes.data(), 1, output.bytes.size(), output.out) != output.bytes.size()) {
    raise_failure_about(FILE_WRITE_ERROR, file_failure("write", "output", output.name),
                        system_reason(errno));
  }
  output.bytes.clear();
}

RecordWalk start_walk(std::FILE* in, std::string_view name, WorksheetOutput* output,
                      const WorksheetSettings& settings, std::uint64_t size_hint,
                      WalkBuffers kept) {
  if (std::fseek(in, 0, SEEK_SET) != 0) {
    raise_failure_about(FILE_READ_ERROR, file_failure("read", "worksheet", name),
                        localized("a worksheet must be a file that can be read twice"));
  }
  RecordWalk walk;
  walk.in = in;
  walk.name = name;
  walk.output = output;
  walk.settings = settings;
  walk.capacity = block_capacity(size_hint);
  walk.block = std::move(kept.block);
  if (output != nullptr) {
    output->bytes = std::move(kept.output);
    output->bytes.clear();
  }
  try {
    // Only the bytes a block handed on lacks are cleared.
    walk.block.resize(walk.capacity + WALK_BLOCK_SLACK);
    if (output != nullptr) {
      output->bytes.reserve(std::min(2 * WALK_BLOCK_SIZE, 2 * walk.capacity) + 2 * walk.capacity);
    }
  } catch (const std::bad_alloc&) {
    raise_failure(OUT_OF_MEMORY);
  }
  return walk;
}

void take_labels_in_block(RecordWalk& walk, std::vector<LabelSpot>& spots, std::size_t max_labels,
                          std::size_t max_bytes) {
  const std::uint16_t label_type = walk.settings.label_record_type;
  const char* bytes = walk.block.data();
  std::size_t at = walk.position;
  std::size_t taken = 0;
  while (spots.size() < max_labels && taken < max_bytes && walk.filled - at >= RECORD_HEADER_SIZE) {
    const RecordHeader header = read_record_header(bytes + at);
    const std::size_t record_end = at + RECORD_HEADER_SIZE + header.length;
    if (record_end > walk.filled || header.type == END_RECORD_TYPE) break;
    if (header.type == label_type) {
      spots.push_back(LabelSpot{static_cast<std::uint32_t>(at), header.length});
      taken += header.length;
      walk.position = record_end;
      ++walk.labels_seen;
    }
    at = record_end;
  }
}

bool next_label_record(RecordWalk& walk, std::string_view& body) {
  write_output_when_full(walk);
  for (;;) {
    const std::size_t run_from = walk.position;
    std::size_t label_at = 0;
    const Met met = walk_block(walk, body, label_at);
    if (met == Met::label) {
      copy_run(walk, run_from, label_at);
      return true;
    }
    if (met == Met::end_record) {
      walk.position +=
          RECORD_HEADER_SIZE + read_record_header(walk.block.data() + walk.position).length;
      copy_run(walk, run_from, walk.position);
      write_output(walk);
      return false;
    }
    copy_run(walk, run_from, walk.position);
    write_output_when_full(walk);
    if (!read_more(walk)) {
      // What came before the broken record reaches the output first.
      write_output(walk);
      fail_cut_short(walk);
    }
  }
}

}  // namespace keyswap
