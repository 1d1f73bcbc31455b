#include "catalogue/catalogue.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "i18n/localized.h"
#include "platform/executable_path.h"
#include "platform/file.h"

namespace keyswap {

namespace {

// The one catalogue of the process: filled by load_catalogue, read by
// message_text, kept until the process ends.
MessageCatalogue process_catalogue;
// The file the last load opened, and whether it held a catalogue: one
// name serves both questions, so recording it never needs a copy.
std::string process_opened_file;
bool process_catalogue_loaded = false;

std::uint16_t word_at(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads one 16-bit word; false when the stream ends inside it.
bool read_word(std::FILE* stream, std::uint16_t& value) {
  unsigned char bytes[2];
  if (std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) return false;
  value = word_at(bytes);
  return true;
}

// Reads the size table and the blocks into `tables`, which arrives empty.
// Every allocation is owned by `tables`, so any early return leaves nothing
// behind once the caller drops it.
int read_groups(std::FILE* stream, std::uint16_t count, MessageCatalogue& tables) {
  std::vector<unsigned char> size_bytes;
  try {
    tables.group_blocks.resize(count);
    tables.group_sizes.resize(count);
    size_bytes.resize(std::size_t{2} * count);
  } catch (const std::bad_alloc&) {
    return CATALOGUE_NO_MEMORY;
  }
  // The whole size table in one read: a table cut short by the end of the
  // file is caught before any block is allocated.
  if (std::fread(size_bytes.data(), 1, size_bytes.size(), stream) != size_bytes.size()) {
    return CATALOGUE_SHORT_READ;
  }
  for (std::size_t g = 0; g < count; ++g) tables.group_sizes[g] = word_at(&size_bytes[2 * g]);
  for (std::size_t g = 0; g < count; ++g) {
    std::size_t size = tables.group_sizes[g];
    if (size == 0) continue;  // an absent group takes no bytes of the file
    try {
      tables.group_blocks[g] = std::make_unique_for_overwrite<unsigned char[]>(size);
    } catch (const std::bad_alloc&) {
      return CATALOGUE_NO_MEMORY;
    }
    if (std::fread(tables.group_blocks[g].get(), 1, size, stream) != size) {
      return CATALOGUE_SHORT_READ;
    }
  }
  return CATALOGUE_OK;
}

// A directory of the name is no file that opens: the search goes on past it.
bool opens(const std::string& candidate, FilePtr& file) {
  file = open_input_file(candidate.c_str());
  return static_cast<bool>(file);
}

// The `;`-separated entries of `path` in the old systems' convention: long
// and empty entries are passed over, the rest joined with a backslash.
void add_semicolon_candidates(std::string_view name, std::string_view path,
                              std::vector<std::string>& candidates) {
  for (;;) {
    std::size_t end = path.find(';');
    std::string_view entry = path.substr(0, end);
    if (!entry.empty() && entry.size() <= MAX_PATH_ENTRY) {
      std::string candidate(entry);
      if (entry.back() != '\\') candidate += '\\';
      candidate += name;
      candidates.push_back(std::move(candidate));
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
}

// The host's own convention: `:`-separated entries of any length, joined
// with a slash.
void add_colon_candidates(std::string_view name, std::string_view path,
                          std::vector<std::string>& candidates) {
  for (;;) {
    std::size_t end = path.find(':');
    std::string_view entry = path.substr(0, end);
    if (!entry.empty()) {
      std::string candidate(entry);
      candidate += '/';
      candidate += name;
      candidates.push_back(std::move(candidate));
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
}

}  // namespace

int parse_catalogue(std::FILE* stream, MessageCatalogue& catalogue) {
  catalogue = MessageCatalogue{};
  // Magic and first format word are one four-byte read: a file too short
  // for both is a short read, never a bad magic.
  unsigned char head[4];
  if (std::fread(head, 1, sizeof head, stream) != sizeof head) return CATALOGUE_SHORT_READ;
  if (word_at(head) != CATALOGUE_MAGIC || word_at(head + 2) != 1) return CATALOGUE_BAD_MAGIC;
  std::uint16_t format = 0;
  if (!read_word(stream, format)) return CATALOGUE_SHORT_READ;
  if (format != 1) return CATALOGUE_BAD_HEADER;
  std::uint16_t count = 0;
  if (!read_word(stream, count)) return CATALOGUE_SHORT_READ;
  if (count == 0) return CATALOGUE_NO_GROUPS;

  MessageCatalogue loaded;
  int result = read_groups(stream, count, loaded);
  if (result != CATALOGUE_OK) return result;
  // The count is set last: a catalogue with a non-zero count is complete.
  loaded.group_count = count;
  catalogue = std::move(loaded);
  return CATALOGUE_OK;
}

std::string_view catalogue_text(const MessageCatalogue& catalogue, MessageId id) {
  std::size_t group = id >> 8;
  std::size_t index = id & 0xFF;
  if (group >= catalogue.group_count || group >= catalogue.group_blocks.size() ||
      group >= catalogue.group_sizes.size()) {
    return {};
  }
  const unsigned char* block = catalogue.group_blocks[group].get();
  std::size_t size = catalogue.group_sizes[group];
  if (block == nullptr || 2 * index + 2 > size) return {};
  std::size_t offset = word_at(block + 2 * index);
  if (offset >= size) return {};
  const void* nul = std::memchr(block + offset, '\0', size - offset);
  if (nul == nullptr) return {};
  const char* text = reinterpret_cast<const char*>(block + offset);
  return {text, static_cast<std::size_t>(static_cast<const char*>(nul) - text)};
}

std::vector<std::string> catalogue_candidates(std::string_view name, const char* path) {
  std::vector<std::string> candidates{std::string(name)};
  if (path == nullptr) return candidates;
  add_semicolon_candidates(name, path, candidates);
  add_colon_candidates(name, path, candidates);
  return candidates;
}

namespace {

// The language part of a locale or LANGUAGE entry: "de_DE.UTF-8" gives "de".
std::string_view language_part(std::string_view value) {
  return value.substr(0, value.find_first_of("_.@"));
}

bool names_c_locale(std::string_view language) { return language == "C" || language == "POSIX"; }

}  // namespace

std::string catalogue_language(const char* language, const char* lc_all, const char* lc_messages,
                               const char* lang) {
  std::string_view locale;
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  std::string_view chosen = language_part(locale);
  if (!locale.empty() && !names_c_locale(chosen) && language != nullptr) {
    std::string_view list = language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      if (!entry.empty()) {
        chosen = language_part(entry);
        break;
      }
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  // The language names a folder of the install: a value with a slash would
  // reach outside it.
  if (names_c_locale(chosen) || chosen.find('/') != std::string_view::npos) return {};
  return std::string(chosen);
}

std::vector<std::string> installed_catalogue_candidates(std::string_view name,
                                                        std::string_view executable,
                                                        std::string_view language) {
  if (executable.empty()) return {};
  std::filesystem::path folder = std::filesystem::path(executable).parent_path();
  std::filesystem::path data = folder.parent_path() / "share" / "keyswap";
  std::vector<std::string> candidates;
  if (!language.empty()) candidates.push_back((data / language / name).string());
  candidates.push_back((data / name).string());
  candidates.push_back((folder / name).string());
  return candidates;
}

std::vector<std::string> catalogue_search_places(const char* name) {
  std::vector<std::string> places = catalogue_candidates(name, std::getenv("PATH"));
  std::string language = catalogue_language(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                            std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  for (std::string& place : installed_catalogue_candidates(name, executable_path(), language)) {
    places.push_back(std::move(place));
  }
  return places;
}

int load_catalogue(const char* name) {
  // Whatever the outcome, no texts of an earlier load survive a failed one.
  process_catalogue = MessageCatalogue{};
  process_opened_file.clear();
  process_catalogue_loaded = false;
  FilePtr file;
  std::string opened = name;
  // PATH and the install are consulted only when the plain name does not
  // open.
  if (!opens(name, file)) {
    std::vector<std::string> candidates;
    try {
      candidates = catalogue_search_places(name);
    } catch (const std::bad_alloc&) {
      return CATALOGUE_NO_MEMORY;  // not even the names to try could be held
    }
    bool found = false;
    for (std::size_t i = 1; i < candidates.size() && !found; ++i) {
      found = opens(candidates[i], file);
      if (found) opened = std::move(candidates[i]);
    }
    if (!found) return CATALOGUE_NOT_FOUND;
  }
  // The first file that opens decides, whether or not it is a catalogue.
  int result = parse_catalogue(file.get(), process_catalogue);
  close_file(file);
  process_opened_file = std::move(opened);
  process_catalogue_loaded = result == CATALOGUE_OK;
  return result;
}

const std::string& loaded_catalogue_file() {
  static const std::string none;
  return process_catalogue_loaded ? process_opened_file : none;
}

const std::string& opened_catalogue_file() { return process_opened_file; }

std::string_view catalogue_failure_reason(int code) {
  switch (code) {
    case CATALOGUE_OK: return "";
    case CATALOGUE_NOT_FOUND: return localized("not found");
    case CATALOGUE_SHORT_READ:
      return localized("ends inside its header, group size table or a group block");
    case CATALOGUE_BAD_MAGIC:
      return localized("not a message catalogue (wrong magic or format word)");
    case CATALOGUE_BAD_HEADER:
      return localized("unknown catalogue format (second format word is not 1)");
    case CATALOGUE_NO_GROUPS: return localized("a catalogue without message groups");
    case CATALOGUE_NO_MEMORY: return localized("too large to load (out of memory)");
    default: return localized("cannot be read");
  }
}

std::string_view message_text(MessageId id) { return catalogue_text(process_catalogue, id); }

}  // namespace keyswap
