/*
 * Cuts UTF-8 text by characters instead of bytes and splits it at Unicode white space. All
 * functions move a byte offset from one character start to the next, forwards or backwards, so a
 * cut never lands inside a character. The views returned point into the caller's text, which must
 * outlive them; tail_chars returns a copy.
 */
#include "crash/text.hpp"

namespace crash {

namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Decodes the character at s[i] (valid UTF-8), setting its length.
char32_t decode(std::string_view s, size_t i, size_t& len) {
  unsigned char c = s[i];
  if (c < 0x80) {
    len = 1;
    return c;
  }
  len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  // A sequence cut short by the end of the text gets the remaining bytes as its length, so a
  // caller adding len stops exactly at s.size().
  if (i + len > s.size()) {
    len = s.size() - i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. C2
  // A0 gives 2, then 2 << 6 | 0x20 = 0xA0.
  char32_t cp = c & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The start of the character that ends at byte `end` (exclusive).
size_t char_start_before(std::string_view s, size_t end) {
  // `end` must be above 0, or the subtraction wraps around; both callers check that first.
  size_t i = end - 1;
  while (i > 0 && is_continuation(s[i])) --i;
  return i;
}

}  // namespace

std::string tail_chars(std::string_view text, size_t n) {
  size_t i = text.size();
  for (size_t count = 0; count < n && i > 0; ++count) i = char_start_before(text, i);
  return std::string(text.substr(i));
}

std::string_view head_chars(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; count < n && i < text.size(); ++count) {
    ++i;
    while (i < text.size() && is_continuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

std::string_view trim(std::string_view s) {
  size_t b = 0, len = 0;
  while (b < s.size() && is_white(decode(s, b, len))) b += len;
  size_t e = s.size();
  // Stopping at b keeps the two scans from crossing, so text of white space alone gives an empty
  // view.
  while (e > b) {
    size_t start = char_start_before(s, e);
    if (!is_white(decode(s, start, len))) break;
    e = start;
  }
  return s.substr(b, e - b);
}

std::optional<std::string_view> first_word(std::string_view s) {
  size_t i = 0, len = 0;
  while (i < s.size() && is_white(decode(s, i, len))) i += len;
  if (i == s.size()) return std::nullopt;
  size_t j = i;
  while (j < s.size() && !is_white(decode(s, j, len))) j += len;
  return s.substr(i, j - i);
}

}  // namespace crash
