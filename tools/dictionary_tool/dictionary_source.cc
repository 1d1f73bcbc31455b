#include "dictionary_tool/dictionary_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "i18n/localized.h"
#include "platform/file.h"

namespace keyswap {

namespace {

constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;

// Enough of a file to tell text from other binary data.
constexpr std::size_t HEAD_SIZE = std::size_t{1} << 16;

// Text has few control bytes besides tabs and line ends; a stray NUL or CR
// is a finding of `check`, a file made of them is not text at all.
bool looks_binary(std::string_view head) {
  std::size_t control = 0;
  for (char c : head) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') ++control;
  }
  return control >= 4 && control * 20 > head.size();
}

// Appends what one read gives (up to a block) behind the unused bytes;
// false at the end of the file or when the read fails or passes the limit.
bool read_block(DictionarySource& source) {
  if (source.file_ended || !source.fault.empty()) return false;
  source.block.erase(0, source.next);
  source.next = 0;
  const std::size_t kept = source.block.size();
  source.block.resize(kept + BLOCK_SIZE);
  ssize_t got = 0;
  do {
    got = ::read(source.fd, source.block.data() + kept, BLOCK_SIZE);
  } while (got < 0 && errno == EINTR);
  source.block.resize(kept + (got > 0 ? static_cast<std::size_t>(got) : 0));
  if (got < 0) {
    source.fault = localized_format("cannot be read: %s", {std::strerror(errno)});
    return false;
  }
  if (got == 0) {
    source.file_ended = true;
    return false;
  }
  source.read += static_cast<std::uint64_t>(got);
  if (source.read > DICTIONARY_SIZE_LIMIT) {
    source.fault = too_large_reason();
    return false;
  }
  return true;
}

bool starts_with_two_nuls(const std::string& block) {
  return block.size() >= 2 && block[0] == '\0' && block[1] == '\0';
}

// Reads the head: at most HEAD_SIZE bytes, stopping as soon as the first
// two bytes are NUL.
std::string read_head(DictionarySource& source) {
  while (source.block.size() < HEAD_SIZE && read_block(source)) {
    if (starts_with_two_nuls(source.block)) break;
  }
  if (!source.fault.empty()) return source.fault;
  // The very test keyswap makes before it loads a dictionary, and its words.
  if (starts_with_two_nuls(source.block))
    return localized("looks like a worksheet, not a dictionary");
  if (looks_binary(std::string_view(source.block).substr(0, HEAD_SIZE))) {
    return localized("is a binary file, not a dictionary");
  }
  return "";
}

}  // namespace

std::string too_large_reason() {
  return localized_format("is larger than the %s MiB a dictionary may have",
                          {std::to_string(DICTIONARY_SIZE_LIMIT >> 20)});
}

DictionarySource::~DictionarySource() {
  if (fd >= 0) ::close(fd);
}

std::string open_dictionary_source(const std::string& name, DictionarySource& source) {
  source.name = name;
  source.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (source.fd < 0) {
    source.fault = open_failure_reason(errno);
  } else if (::fstat(source.fd, &status) != 0) {
    source.fault = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    source.fault = localized("is a directory");
  } else if (S_ISREG(status.st_mode) &&
             static_cast<std::uint64_t>(status.st_size) > DICTIONARY_SIZE_LIMIT) {
    source.fault = too_large_reason();
  } else {
    source.fault = read_head(source);
  }
  return source.fault;
}

SourceLine next_source_line(DictionarySource& source, std::string& line) {
  line.clear();
  if (!source.fault.empty()) return SourceLine::fault;
  if (source.text_ended) return SourceLine::end;
  bool any = false;
  for (;;) {
    const std::string_view unused = std::string_view(source.block).substr(source.next);
    const std::size_t stop = unused.find_first_of(std::string_view("\n\x1A", 2));
    if (stop != std::string_view::npos) {
      any = any || stop > 0 || unused[stop] == '\n';
      line.append(unused.substr(0, stop));
      if (unused[stop] == '\n') {
        source.next += stop + 1;
        if (line.ends_with('\r')) line.pop_back();
        ++source.line;
        return SourceLine::line;
      }
      // A 0x1A ends the text; the bytes behind it are the tail's.
      source.next += stop + 1;
      source.text_ended = true;
      source.cut_line = source.line + 1;
      if (!any) return SourceLine::end;
      ++source.line;
      return SourceLine::line;
    }
    any = any || !unused.empty();
    line.append(unused);
    source.next = source.block.size();
    if (!read_block(source)) {
      if (!source.fault.empty()) return SourceLine::fault;
      source.text_ended = true;
      if (!any) return SourceLine::end;
      ++source.line;
      return SourceLine::line;
    }
  }
}

bool read_source_text(DictionarySource& source, std::string& text) {
  text.clear();
  if (!source.fault.empty()) return false;
  for (;;) {
    const std::string_view unused = std::string_view(source.block).substr(source.next);
    const std::size_t stop = unused.find('\x1A');
    if (stop != std::string_view::npos) {
      text.append(unused.substr(0, stop));
      source.next += stop + 1;
      source.text_ended = true;
      return true;
    }
    text.append(unused);
    source.next = source.block.size();
    if (!read_block(source)) {
      source.text_ended = true;
      return source.fault.empty();
    }
  }
}

bool read_source_tail(DictionarySource& source, TextTail& tail) {
  tail = TextTail{};
  if (!source.fault.empty()) return false;
  do {
    const std::string_view unused = std::string_view(source.block).substr(source.next);
    tail.any = tail.any || !unused.empty();
    tail.line_ends += static_cast<std::uint64_t>(std::count(unused.begin(), unused.end(), '\n'));
    source.next = source.block.size();
  } while (read_block(source));
  return source.fault.empty();
}

}  // namespace keyswap
