/*
 * Converts text between UTF-8 and a legacy character set, and words the message when a character
 * or byte cannot be converted. A conversion opens an iconv handle and passes the whole text
 * through it in one call; from_utf8 and to_utf8 turn the offset where iconv stopped into a
 * ConversionFault. CodePage::none bypasses iconv: the text is checked as UTF-8 and copied. A null
 * handle stands for a conversion the C library does not offer, so it is tested before use.
 */
#include "dictionary_tool/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "encoding/utf8.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

using IconvPtr = std::unique_ptr<void, IconvCloser>;

// Turns iconv's failure value into null, so callers can test the pointer and the deleter, which
// unique_ptr skips for null, never closes an invalid handle.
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

// The unsigned parameter keeps a byte such as 0xE9 from being sign-extended when it is promoted to
// int for printf.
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
  // iconv takes a non-const input pointer; it advances the pointer but does not write to the text.
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* to = room.data();
  std::size_t to_left = room.size();
  const std::size_t done =
      ::iconv(static_cast<iconv_t>(handle.get()), &in, &in_left, &to, &to_left);
  // Only -1 is a failure: any other result counts the characters converted irreversibly.
  if (done == static_cast<std::size_t>(-1)) {
    // The handle serves the next text from its initial state.
    ::iconv(static_cast<iconv_t>(handle.get()), nullptr, nullptr, nullptr, nullptr);
    // On failure iconv leaves `in` at the start of the sequence it rejected, so for "5 €" to code
    // page 850 this is 2. What was converted before it is dropped, and `out` stays empty.
    return static_cast<std::size_t>(in - text.data());
  }
  out.assign(room.data(), room.size() - to_left);
  return std::string_view::npos;
}

}  // namespace

// An unknown name gives nullopt, which callers must keep apart from none, a valid request for no
// conversion.
std::optional<CodePage> code_page_named(std::string_view name) {
  if (name == "850") return CodePage::cp850;
  if (name == "437") return CodePage::cp437;
  if (name == "1252") return CodePage::cp1252;
  if (name == "none") return CodePage::none;
  return std::nullopt;
}

std::string code_page_title(CodePage page) {
  switch (page) {
    case CodePage::cp850: return localized("code page 850");
    case CodePage::cp437: return localized("code page 437");
    case CodePage::cp1252: return localized("code page 1252");
    case CodePage::none: break;
  }
  return "UTF-8";
}

// `at` must lie inside `text`. Where no valid sequence starts there, the single byte is named
// instead, as 0xE9 for instance.
std::string character_name(std::string_view text, std::size_t at) {
  const std::size_t length = utf8_sequence_length(text, at);
  if (length == 0) {
    return localized_format("the byte %s", {hex_byte(static_cast<unsigned char>(text[at]))});
  }
  const std::uint32_t code = utf8_code_point(text, at, length);
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), "U+%04X", static_cast<unsigned>(code));
  std::string name = number.data();
  if (!is_control_code_point(code)) {
    name.append(" '").append(text.substr(at, length)) += '\'';
  }
  return name;
}

void IconvCloser::operator()(void* handle) const { ::iconv_close(static_cast<iconv_t>(handle)); }

CodePageEncoder code_page_encoder(CodePage page) {
  CodePageEncoder encoder;
  encoder.page = page;
  // A failed open is not reported here; from_utf8 reports it for each text it is given.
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
  // Checked before iconv runs, so that a later stop can be reported as a character the page lacks.
  const std::size_t invalid = first_invalid_utf8(text);
  if (invalid != std::string_view::npos) {
    return ConversionFault{invalid,
                           localized_format("%s is not UTF-8", {character_name(text, invalid)})};
  }
  if (page == CodePage::none) {
    out.assign(text);
    return std::nullopt;
  }
  IconvPtr& handle = encoder.handle;
  if (!handle)
    return ConversionFault{
        // Offset 0, as no character of the text is to blame.
        0, localized_format("the C library cannot convert to %s", {code_page_title(page)})};
  const std::size_t failed = run_iconv(handle, text, out);
  if (failed == std::string_view::npos) return std::nullopt;
  return ConversionFault{failed, localized_format("%s is not in %s", {character_name(text, failed),
                                                                      code_page_title(page)})};
}

std::optional<ConversionFault> to_utf8(CodePage page, std::string_view text, std::string& out) {
  if (page == CodePage::none) {
    const std::size_t invalid = first_invalid_utf8(text);
    if (invalid != std::string_view::npos) {
      return ConversionFault{invalid,
                             localized_format("%s is not UTF-8", {character_name(text, invalid)})};
    }
    out.assign(text);
    return std::nullopt;
  }
  IconvPtr handle = open_iconv("UTF-8", iconv_name(page));
  if (!handle) {
    return ConversionFault{
        0, localized_format("the C library cannot convert from %s", {code_page_title(page)})};
  }
  const std::size_t failed = run_iconv(handle, text, out);
  if (failed == std::string_view::npos) return std::nullopt;
  // The input is not UTF-8 here, so the fault shows the raw byte, such as 0x81 in code page 1252.
  return ConversionFault{
      failed, localized_format(
                  "the byte %s is not a character of %s",
                  {hex_byte(static_cast<unsigned char>(text[failed])), code_page_title(page)})};
}

bool utf8_to_charset(std::string_view charset, std::string_view text, std::string& out) {
  // The copy supplies the terminating NUL a string_view may lack, and lives until iconv_open
  // returns.
  IconvPtr handle = open_iconv(std::string(charset).c_str(), "UTF-8");
  return handle && run_iconv(handle, text, out) == std::string_view::npos;
}

}  // namespace keyswap
