/*
 * Encoding and decoding work byte by byte, without regard to character boundaries, and both
 * decoders share one lenient loop that differs only in its treatment of the plus sign.
 */
#include "core/percent.hpp"

#include "core/hex.hpp"

namespace percent {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string decode_with(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (plus_is_space && c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex::value(s[i + 1]) >= 0 &&
               hex::value(s[i + 2]) >= 0) {
      // For "%41" this gives 4 * 16 + 1 = 65, the letter A. The 2 skips the digits and the loop's
      // own step skips the "%", so a decoded "%" never starts another escape.
      out += static_cast<char>(hex::value(s[i + 1]) * 16 + hex::value(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string encode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      hex::append(out, c, /*upper=*/true);
    }
  }
  return out;
}

std::string decode(std::string_view s) {
  return decode_with(s, false);
}

std::string form_decode(std::string_view s) {
  return decode_with(s, true);
}

}  // namespace percent
