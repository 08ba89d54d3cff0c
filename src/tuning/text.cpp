/*
 * Changes the case of UTF-8 text one code point at a time. to_lower and to_upper hand a mapping
 * function to map_case, which decodes a code point, maps it and encodes the result into a new
 * string. ASCII is mapped by arithmetic; the rest goes through the C library's wide-character
 * functions with a locale of its own, so the process's global locale plays no part.
 */
#include "tuning/text.hpp"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace tuning {
namespace {

// Made once on first use and kept for the life of the process; the plain C locale stands in when
// C.UTF-8 cannot be created.
locale_t utf8_locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

// Decodes one well-formed sequence at `i`; false (and `len` 1) for an ill-formed byte.
bool decode(std::string_view s, size_t i, char32_t& cp, size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80) {
    cp = b;
    return true;
  }
  // A continuation byte (0x80 to 0xBF) cannot start a sequence and gives 0.
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return false;
  // Keeps the payload bits of the lead byte: for C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 <<
  // 6) | 0x29 = 0xE9.
  char32_t v = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    v = (v << 6) | (c & 0x3F);
  }
  cp = v;
  len = n;
  return true;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

template <class Map>
std::string map_case(std::string_view s, Map map) {
  std::string out;
  // Only a first guess: U+023A takes two bytes, its lower-case form U+2C65 three.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t len;
    if (decode(s, i, cp, len)) {
      if (cp < 0x80)
        out += static_cast<char>(map(static_cast<wint_t>(cp), true));
      else
        encode(static_cast<char32_t>(map(static_cast<wint_t>(cp), false)), out);
    } else {
      out += s[i];
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
  return map_case(utf8, [](wint_t c, bool ascii) -> wint_t {
    if (ascii) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return towlower_l(c, utf8_locale());
  });
}

std::string to_upper(std::string_view utf8) {
  return map_case(utf8, [](wint_t c, bool ascii) -> wint_t {
    if (ascii) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return towupper_l(c, utf8_locale());
  });
}

}  // namespace tuning
