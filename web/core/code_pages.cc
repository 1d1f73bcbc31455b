// The conversions keyswap-dict's glossary import and export ask iconv for,
// between UTF-8 and the three code pages a dictionary may be kept in. The
// WebAssembly C library's iconv writes '*' for a character a code page
// lacks where the import must refuse it, so the page links these instead:
// strict as the desktop's iconv is, a character without a byte (or a byte
// without a character) stops the conversion with EILSEQ at its place, a
// sequence cut short with EINVAL.
#include <emscripten/emscripten.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "worksheet/charset.h"

namespace {

// The characters of bytes 0x80-0xFF; 0 where the code page has none.
using UpperHalf = std::array<char16_t, 128>;

constexpr UpperHalf CP850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

constexpr UpperHalf CP437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr UpperHalf make_cp1252() {
  UpperHalf half{};
  constexpr std::array<char16_t, 32> CONTROLS = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (std::size_t i = 0; i < 32; ++i) half[i] = CONTROLS[i];
  for (std::size_t i = 32; i < 128; ++i) half[i] = static_cast<char16_t>(0x80 + i);
  return half;
}
constexpr UpperHalf CP1252 = make_cp1252();

// An open conversion: from UTF-8 into `page`, or from `page` into UTF-8.
struct Conversion {
  const UpperHalf* page = nullptr;
  bool from_utf8 = true;
};

const UpperHalf* page_named(const char* name) {
  if (std::strcmp(name, "CP850") == 0) return &CP850;
  if (std::strcmp(name, "CP437") == 0) return &CP437;
  if (std::strcmp(name, "CP1252") == 0) return &CP1252;
  return nullptr;
}

// The character of the UTF-8 sequence at `in` (`left` bytes there), its
// length in `used`; 0 used for a sequence cut short, -1 for a broken one.
char32_t decode_utf8(const unsigned char* in, std::size_t left, int& used) {
  const unsigned char lead = in[0];
  const int length = lead < 0x80                   ? 1
                     : lead >= 0xC2 && lead < 0xE0 ? 2
                     : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5 ? 4
                                                   : -1;
  if (length < 0) {
    used = -1;
    return 0;
  }
  if (static_cast<std::size_t>(length) > left) {
    used = 0;
    return 0;
  }
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((in[i] & 0xC0) != 0x80) {
      used = -1;
      return 0;
    }
    value = (value << 6) | (in[i] & 0x3F);
  }
  constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
  if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    used = -1;
    return 0;
  }
  used = length;
  return value;
}

int encode_utf8(char32_t value, char* out) {
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (value >> 12));
  out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (value & 0x3F));
  return 3;
}

int byte_of(const UpperHalf& page, char32_t value) {
  if (value < 0x80) return static_cast<int>(value);
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] != 0 && page[i] == value) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::size_t fail(int error) {
  errno = error;
  return static_cast<std::size_t>(-1);
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
  auto* conversion = new Conversion;
  if (std::strcmp(from, "UTF-8") == 0 && page_named(to) != nullptr) {
    *conversion = Conversion{page_named(to), true};
  } else if (std::strcmp(to, "UTF-8") == 0 && page_named(from) != nullptr) {
    *conversion = Conversion{page_named(from), false};
  } else {
    delete conversion;
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return static_cast<iconv_t>(conversion);
}

int iconv_close(iconv_t handle) {
  delete static_cast<Conversion*>(handle);
  return 0;
}

std::size_t iconv(iconv_t handle, char** in, std::size_t* in_left, char** out,
                  std::size_t* out_left) {
  if (in == nullptr || *in == nullptr) return 0;
  const Conversion& conversion = *static_cast<Conversion*>(handle);
  while (*in_left > 0) {
    const auto* at = reinterpret_cast<const unsigned char*>(*in);
    std::array<char, 4> bytes{};
    int used = 1;
    int made = 1;
    if (conversion.from_utf8) {
      const char32_t value = decode_utf8(at, *in_left, used);
      if (used == 0) return fail(EINVAL);
      const int byte = used < 0 ? -1 : byte_of(*conversion.page, value);
      if (byte < 0) return fail(EILSEQ);
      bytes[0] = static_cast<char>(byte);
    } else {
      const char32_t value = at[0] < 0x80 ? at[0] : (*conversion.page)[at[0] - 0x80];
      if (value == 0 && at[0] != 0) return fail(EILSEQ);
      made = encode_utf8(value, bytes.data());
    }
    if (static_cast<std::size_t>(made) > *out_left) return fail(E2BIG);
    std::memcpy(*out, bytes.data(), static_cast<std::size_t>(made));
    *out += made;
    *out_left -= static_cast<std::size_t>(made);
    *in += used;
    *in_left -= static_cast<std::size_t>(used);
  }
  return 0;
}

// The characters the page shows for a label's stored bytes: 256 numbers
// per table, JSON. A version-4 worksheet's bytes are read through code page
// 850, as keyswap lists them (plain850: text already in code page 850, as
// coverage counts words); other worksheets' bytes as code page 1252.
// Control bytes and bytes without a character are shown as marks, so that
// nothing of a label is invisible.
EMSCRIPTEN_KEEPALIVE const char* ks_label_characters() {
  static const std::string tables = [] {
    const auto character = [](const UpperHalf& page, unsigned char byte) -> unsigned {
      if (byte < 0x20) return 0x2400U + byte;  // the control pictures
      if (byte == 0x7F) return 0x2421U;
      if (byte < 0x80) return byte;
      const char16_t value = page[byte - 0x80];
      return value == 0 ? 0xFFFDU : value;
    };
    std::string json = "{\"codePage850\":[";
    for (int byte = 0; byte < 256; ++byte) {
      if (byte > 0) json += ',';
      json += std::to_string(character(CP850, keyswap::sheet_to_pc[byte]));
    }
    json += "],\"plain850\":[";
    for (int byte = 0; byte < 256; ++byte) {
      if (byte > 0) json += ',';
      json += std::to_string(character(CP850, static_cast<unsigned char>(byte)));
    }
    json += "],\"codePage1252\":[";
    for (int byte = 0; byte < 256; ++byte) {
      if (byte > 0) json += ',';
      json += std::to_string(character(CP1252, static_cast<unsigned char>(byte)));
    }
    return json + "]}";
  }();
  return tables.c_str();
}

}  // extern "C"
