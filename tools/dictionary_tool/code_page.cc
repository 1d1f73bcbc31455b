#include "dictionary_tool/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace keyswap {

namespace {

using IconvPtr = std::unique_ptr<void, IconvCloser>;

IconvPtr open_iconv(const char* to, const char* from) {
  iconv_t handle = ::iconv_open(to, from);
  // iconv_open fails with the handle (iconv_t)-1.
  if (reinterpret_cast<std::intptr_t>(handle) == -1) return nullptr;
  return IconvPtr(handle);
}

const char* iconv_name(CodePage page) {
  switch (page) {
    case CodePage::cp850: return "CP850";
    case CodePage::cp437: return "CP437";
    case CodePage::cp1252: return "CP1252";
    case CodePage::none: break;
  }
  return "UTF-8";
}

std::string hex_byte(unsigned char byte) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "0x%02X", byte);
  return text.data();
}

// Runs the conversion; returns the offset of the input where it failed
// (EILSEQ or EINVAL), or npos when it converted everything.
std::size_t run_iconv(IconvPtr& handle, std::string_view text, std::string& out) {
  out.clear();
  // Every code page here turns a character into at most four bytes.
  std::string room(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* to = room.data();
  std::size_t to_left = room.size();
  const std::size_t done =
      ::iconv(static_cast<iconv_t>(handle.get()), &in, &in_left, &to, &to_left);
  if (done == static_cast<std::size_t>(-1)) {
    // The handle serves the next text from its initial state.
    ::iconv(static_cast<iconv_t>(handle.get()), nullptr, nullptr, nullptr, nullptr);
    return static_cast<std::size_t>(in - text.data());
  }
  out.assign(room.data(), room.size() - to_left);
  return std::string_view::npos;
}

}  // namespace

std::optional<CodePage> code_page_named(std::string_view name) {
  if (name == "850") return CodePage::cp850;
  if (name == "437") return CodePage::cp437;
  if (name == "1252") return CodePage::cp1252;
  if (name == "none") return CodePage::none;
  return std::nullopt;
}

std::string code_page_title(CodePage page) {
  switch (page) {
    case CodePage::cp850: return "code page 850";
    case CodePage::cp437: return "code page 437";
    case CodePage::cp1252: return "code page 1252";
    case CodePage::none: break;
  }
  return "UTF-8";
}

std::size_t first_invalid_utf8(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

std::string character_name(std::string_view text, std::size_t at) {
  const std::size_t length = utf8_sequence_length(text, at);
  if (length == 0) return "the byte " + hex_byte(static_cast<unsigned char>(text[at]));
  const auto lead = static_cast<unsigned char>(text[at]);
  std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  }
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), "U+%04X", static_cast<unsigned>(code));
  std::string name = number.data();
  if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
    name.append(" '").append(text.substr(at, length)) += '\'';
  }
  return name;
}

void IconvCloser::operator()(void* handle) const { ::iconv_close(static_cast<iconv_t>(handle)); }

CodePageEncoder code_page_encoder(CodePage page) {
  CodePageEncoder encoder;
  encoder.page = page;
  if (page != CodePage::none) encoder.handle = open_iconv(iconv_name(page), "UTF-8");
  return encoder;
}

std::optional<ConversionFault> from_utf8(CodePage page, std::string_view text, std::string& out) {
  CodePageEncoder encoder = code_page_encoder(page);
  return from_utf8(encoder, text, out);
}

std::optional<ConversionFault> from_utf8(CodePageEncoder& encoder, std::string_view text,
                                         std::string& out) {
  const CodePage page = encoder.page;
  const std::size_t invalid = first_invalid_utf8(text);
  if (invalid != std::string_view::npos) {
    return ConversionFault{invalid, character_name(text, invalid) + " is not UTF-8"};
  }
  if (page == CodePage::none) {
    out.assign(text);
    return std::nullopt;
  }
  IconvPtr& handle = encoder.handle;
  if (!handle)
    return ConversionFault{0, "the C library cannot convert to " + code_page_title(page)};
  const std::size_t failed = run_iconv(handle, text, out);
  if (failed == std::string_view::npos) return std::nullopt;
  return ConversionFault{failed,
                         character_name(text, failed) + " is not in " + code_page_title(page)};
}

std::optional<ConversionFault> to_utf8(CodePage page, std::string_view text, std::string& out) {
  if (page == CodePage::none) {
    const std::size_t invalid = first_invalid_utf8(text);
    if (invalid != std::string_view::npos) {
      return ConversionFault{invalid, character_name(text, invalid) + " is not UTF-8"};
    }
    out.assign(text);
    return std::nullopt;
  }
  IconvPtr handle = open_iconv("UTF-8", iconv_name(page));
  if (!handle) {
    return ConversionFault{0, "the C library cannot convert from " + code_page_title(page)};
  }
  const std::size_t failed = run_iconv(handle, text, out);
  if (failed == std::string_view::npos) return std::nullopt;
  return ConversionFault{failed, "the byte " + hex_byte(static_cast<unsigned char>(text[failed])) +
                                     " is not a character of " + code_page_title(page)};
}

bool utf8_to_charset(std::string_view charset, std::string_view text, std::string& out) {
  IconvPtr handle = open_iconv(std::string(charset).c_str(), "UTF-8");
  return handle && run_iconv(handle, text, out) == std::string_view::npos;
}

}  // namespace keyswap
