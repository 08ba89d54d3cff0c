/*
 * Works on UTF-8 held as plain bytes: checks it, decodes and encodes it, and builds trimming,
 * splitting and case mapping on top. Forward scans rest on sequence_length, which judges one
 * sequence at a time, either directly or through decode_at; backward scans step over continuation
 * bytes instead. Ill-formed input still moves a scan on by at least one byte, so the loops end on
 * any text. Functions that return a string_view point into the caller's bytes, which must outlive
 * the result.
 */
#include "core/text.hpp"

#include <utf8proc.h>

#include <cstring>

namespace text {
namespace {

// Reads the sequence that starts at s[i]. Returns its length when it is well-formed, else 0 and
// sets `bad` to the length of its maximal well-formed prefix (at least 1), which the lossy
// conversion replaces by one U+FFFD.
size_t sequence_length(std::string_view s, size_t i, size_t* bad = nullptr) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n;
  // These bounds apply to the second byte only. After E0 and F0 the raised lower bound shuts out
  // overlong forms; after ED the lowered upper bound shuts out surrogates, and after F4 it shuts
  // out values above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // Lands here for a stray continuation byte, for C0 and C1, which could only start overlong
    // forms, and for F5 and above.
    if (bad) *bad = 1;
    return 0;
  }
  size_t k = 1;
  for (; k < n && i + k < s.size(); ++k) {
    unsigned char b = byte(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) break;
  }
  if (k == n) return n;
  // k counts the lead and the bytes accepted after it: E2 82 at the end of the text gives 2, while
  // E0 80 gives 1, so the 80 is then judged on its own.
  if (bad) *bad = k;
  return 0;
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The start of the character that ends at byte `end` (exclusive).
size_t char_start_before(std::string_view s, size_t end) {
  // Needs end > 0. Stray continuation bytes are taken together with the byte before them, so the
  // span is one character only in valid text.
  size_t i = end - 1;
  while (i > 0 && is_continuation(s[i])) --i;
  return i;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Runs of ASCII, 32 bytes at a time (most logs are almost all ASCII), then straight to the
    // first byte that is not.
    while (s.size() - i >= 32) {
      uint64_t w[4];
      // Copied rather than read through a cast pointer, since the bytes may not be aligned for
      // uint64_t.
      std::memcpy(w, s.data() + i, sizeof w);
      constexpr uint64_t kHigh = 0x8080808080808080ULL;
      if (!((w[0] | w[1] | w[2] | w[3]) & kHigh)) {
        i += 32;
        continue;
      }
      int k = 0;
      while (!(w[k] & kHigh)) ++k;
      // With the first byte in the lowest bits, the count of trailing zeros divided by 8 is the
      // byte's index in its word. For a first non-ASCII byte at offset 13, k is 1, the count is
      // 47, and 8 + 47 / 8 gives 13.
      i += 8 * k + __builtin_ctzll(w[k] & kHigh) / 8;
      break;
    }
    if (i == s.size()) break;
    size_t n = sequence_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t unfinished_tail(std::string_view s) {
  // Three bytes back are enough, since the longest sequence has four and an unfinished one lacks
  // at least one.
  for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
    auto c = static_cast<unsigned char>(s[s.size() - k]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // E2 82 stops at k = 2 with n = 3, so 2 bytes are held back; E2 82 AC stops at k = 3 and gives
    // 0. Only the lead byte's promised length counts here; whether the bytes are well-formed is
    // left to is_valid_utf8.
    return n > k ? k : 0;
  }
  return 0;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t bad = 1;
    size_t n = sequence_length(s, i, &bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// Needs at < s.size(), because the lead byte is read without a check.
Decoded decode_at(std::string_view s, size_t at) {
  size_t bad = 1;
  size_t n = sequence_length(s, at, &bad);
  if (n == 0) return {std::nullopt, bad};
  auto byte = [&](size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[at + k]));
  };
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for n = 2, 3 or 4. E2 82 AC goes from
  // 0x2 to 0x82 to 0x20AC.
  char32_t cp = n == 1 ? byte(0) : byte(0) & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (byte(k) & 0x3F);
  return {cp, n};
}

// The value is not checked, so it has to be a Unicode scalar value for the output to be
// well-formed.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view head_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t count = 0; count < n && i < s.size(); ++count) {
    ++i;
    while (i < s.size() && is_continuation(s[i])) ++i;
  }
  return s.substr(0, i);
}

std::string tail_chars(std::string_view s, size_t n) {
  size_t i = s.size();
  // Stepping back from the end costs time by n, not by the length of the text.
  for (size_t count = 0; count < n && i > 0; ++count) i = char_start_before(s, i);
  return std::string(s.substr(i));
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

size_t white_space_at(std::string_view s, size_t at) {
  if (at >= s.size()) return 0;
  if (static_cast<unsigned char>(s[at]) < 0x80) return is_ascii_white_space(s[at]) ? 1 : 0;
  Decoded d = decode_at(s, at);
  return d.code_point && is_white_space(*d.code_point) ? d.length : 0;
}

bool is_ascii_white_space(char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

std::string_view trim_start(std::string_view s) {
  size_t b = 0;
  while (size_t n = white_space_at(s, b)) b += n;
  return s.substr(b);
}

std::string_view trim_end(std::string_view s) {
  size_t e = s.size();
  while (e > 0) {
    size_t start = char_start_before(s, e);
    // The white space must fill the whole span. In a blank followed by a stray 0x80 the span is 2
    // bytes but the blank only 1, so trimming stops and the stray byte is kept.
    if (white_space_at(s, start) != e - start) break;
    e = start;
  }
  return s.substr(0, e);
}

std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_white_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_white_space(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string> split_white_space(std::string_view s) {
  std::vector<std::string> out;
  for (auto word = first_word(s); word; word = first_word(s)) {
    out.emplace_back(*word);
    // The word is a view into s, so pointer subtraction gives the offset just past it: for "  ab
    // c" that is 4, leaving " c".
    s = s.substr(static_cast<size_t>(word->data() + word->size() - s.data()));
  }
  return out;
}

std::optional<std::string_view> first_word(std::string_view s) {
  s = trim_start(s);
  if (s.empty()) return std::nullopt;
  size_t end = 0;
  while (end < s.size() && white_space_at(s, end) == 0) end += decode_at(s, end).length;
  return s.substr(0, end);
}

namespace {

// Hands each code point to map and copies ill-formed bytes unchanged. A mapped character may take
// a different number of bytes, so the reserved size is only an estimate.
template <class Map>
std::string map_case(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(map(c));
      ++i;
      continue;
    }
    Decoded d = decode_at(s, i);
    if (d.code_point)
      append_utf8(out, map(*d.code_point));
    else
      out.append(s, i, d.length);
    i += d.length;
  }
  return out;
}

}  // namespace

std::string to_lower(std::string_view s) {
  return map_case(s, [](char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  });
}

std::string to_upper(std::string_view s) {
  return map_case(s, [](char32_t c) {
    // U+00DF has no one-to-one upper-case form (its full one is "SS"); the table's U+1E9E is
    // not the character database's simple mapping.
    if (c == 0xDF) return c;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
  });
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void replace_all(std::string& s, std::string_view token, std::string_view with) {
  // find matches an empty token at every position, so the loop below would not end with an empty
  // replacement.
  if (token.empty()) return;
  for (size_t at = 0; (at = s.find(token, at)) != std::string::npos; at += with.size())
    s.replace(at, token.size(), with);
}

std::optional<uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps v small enough that the next multiplication cannot overflow
    // 64 bits, however many digits follow. 4294967295 passes, 4294967296 does not.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace text
