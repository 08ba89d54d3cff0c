/*
 * Converts bytes to hex text and checks hex digits; encode builds on append, and is_hex on value.
 */
#include "core/hex.hpp"

namespace hex {

int value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_hex(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (value(c) < 0) return false;
  return true;
}

void append(std::string& out, unsigned char byte, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // The high half comes first: 0x2f gives "2", then "f". The unsigned type keeps both indexes
  // within 0 to 15.
  out += digits[byte >> 4];
  out += digits[byte & 0xf];
}

std::string encode(std::string_view bytes, bool upper) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) append(out, b, upper);
  return out;
}

}  // namespace hex
