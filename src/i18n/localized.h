// The texts a person reads on standard error, in help and in reports, in
// the reader's language: every English text passes through one of these
// calls, which look it up in the message domain "keyswap" (po/ in the
// sources, share/locale/LANG/LC_MESSAGES/keyswap.mo once built). A text
// with no translation, or a process that never started localization,
// gets the English text back, so nothing here can fail a run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace keyswap {

inline constexpr const char* MESSAGE_DOMAIN = "keyswap";

// The text in the reader's language. The result lives as long as the
// process (the translation's own memory, or the literal passed in).
const char* localized(const char* english);

// The same for a text held as a view (a role kept in a struct): `english`
// need not end in NUL.
std::string_view localized(std::string_view english);

// A text whose English alone cannot say what it means ("open" as an
// action, not a state), told apart by `context`.
const char* localized_in(const char* context, const char* english);

// The singular or plural form that suits `count` in the reader's language.
const char* localized_count(const char* singular, const char* plural, std::uint64_t count);

// Marks a text to be translated where it is shown rather than where it is
// defined: a role or reason stored as data and passed through `localized`
// later. Returns it unchanged.
constexpr const char* to_localize(const char* english) { return english; }

// The same mark for a text looked up with `localized_in(context, ...)`.
constexpr const char* to_localize_in(const char* /*context*/, const char* english) {
  return english;
}

// Fills a format in the C style with text: each `%s` takes the next
// argument, `%N$s` the Nth (so a translation may reorder them), `%%` is a
// percent sign. A directive with no argument is left out.
std::string fill_format(std::string_view format, std::initializer_list<std::string_view> arguments);

// `localized(format)`, filled.
std::string localized_format(const char* format, std::initializer_list<std::string_view> arguments);

}  // namespace keyswap
