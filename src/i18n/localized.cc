#include "i18n/localized.h"

#include <libintl.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace keyswap {

const char* localized(const char* english) { return ::dgettext(MESSAGE_DOMAIN, english); }

std::string_view localized(std::string_view english) {
  if (english.empty()) return english;  // the empty msgid is the catalogue's header
  // The key needs a NUL; a short one is copied without allocating, so a
  // diagnostic can be said when memory has run out.
  std::array<char, 512> buffer{};
  std::string long_key;
  const char* key = buffer.data();
  if (english.size() < buffer.size()) {
    std::memcpy(buffer.data(), english.data(), english.size());
  } else {
    long_key.assign(english);
    key = long_key.c_str();
  }
  const char* translated = ::dgettext(MESSAGE_DOMAIN, key);
  // Untranslated, dgettext hands back the copy, which dies here.
  if (translated == key) return english;
  return translated;
}

const char* localized_in(const char* context, const char* english) {
  // A message with a context is stored under "CONTEXT\004TEXT".
  std::string key(context);
  key += '\004';
  key += english;
  const char* translated = ::dgettext(MESSAGE_DOMAIN, key.c_str());
  return translated == key.c_str() ? english : translated;
}

const char* localized_count(const char* singular, const char* plural, std::uint64_t count) {
  const auto n = static_cast<unsigned long>(count);  // NOLINT(google-runtime-int): dngettext's type
  return ::dngettext(MESSAGE_DOMAIN, singular, plural, n);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string fill_format(std::string_view format,
                        std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t position = 0;
    while (j < format.size() && is_digit(format[j])) {
      position = position * 10 + static_cast<std::size_t>(format[j] - '0');
      ++j;
    }
    std::size_t index = next;
    if (j > i + 1 && j < format.size() && format[j] == '$' && position > 0) {
      index = position - 1;
      ++j;
    } else {
      j = i + 1;  // no position: the digits, if any, were not one
    }
    if (j < format.size() && format[j] == 's') {
      if (index < arguments.size()) out += *(arguments.begin() + index);
      next = index + 1;
      i = j;
      continue;
    }
    out += format[i];  // not a directive this knows: the percent sign as it is
  }
  return out;
}

std::string localized_format(const char* format,
                             std::initializer_list<std::string_view> arguments) {
  return fill_format(localized(format), arguments);
}

}  // namespace keyswap
