// The single-byte code pages a glossary's terms are converted to and from,
// through the C library's iconv.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace keyswap {

// none: the dictionary holds the terms' UTF-8 bytes as they are.
enum class CodePage { cp850, cp437, cp1252, none };

// The code page named by a --charset value ("850", "437", "1252", "none").
std::optional<CodePage> code_page_named(std::string_view name);

// How messages name a code page: "code page 850", "UTF-8".
std::string code_page_title(CodePage page);

// Where a conversion stopped, and why.
struct ConversionFault {
  std::size_t at = 0;  // offset of the offending character in the input
  std::string reason;  // e.g. "U+20AC '€' is not in code page 850"
};

// Converts UTF-8 `text` to `page`. On a byte that is not UTF-8, or a
// character the code page lacks, returns the fault and leaves `out` in an
// unspecified state.
std::optional<ConversionFault> from_utf8(CodePage page, std::string_view text, std::string& out);

// A conversion from UTF-8 to one code page, opened once for many texts.
struct IconvCloser {
  void operator()(void* handle) const;
};
struct CodePageEncoder {
  CodePage page = CodePage::none;
  std::unique_ptr<void, IconvCloser> handle;  // null for none, or when iconv lacks the page
};
CodePageEncoder code_page_encoder(CodePage page);

// As from_utf8, through an encoder opened before.
std::optional<ConversionFault> from_utf8(CodePageEncoder& encoder, std::string_view text,
                                         std::string& out);

// Converts `text` in `page` to UTF-8; the fault names a byte the code page
// does not define (or, for none, a byte that is not UTF-8).
std::optional<ConversionFault> to_utf8(CodePage page, std::string_view text, std::string& out);

// `text` (UTF-8) converted to the character set `charset` as iconv names
// it; false when the set lacks one of its characters or iconv knows no
// such set.
bool utf8_to_charset(std::string_view charset, std::string_view text, std::string& out);

// "U+00E9 'é'" for the UTF-8 character at `at`; a control character is
// shown by its number alone.
std::string character_name(std::string_view text, std::size_t at);

}  // namespace keyswap
