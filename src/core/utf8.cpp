#include "core/utf8.hpp"

#include <cstdint>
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
  if (bad) *bad = k;
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Runs of ASCII, 32 bytes at a time (most logs are almost all ASCII), then straight to the
    // first byte that is not.
    while (s.size() - i >= 32) {
      uint64_t w[4];
      std::memcpy(w, s.data() + i, sizeof w);
      constexpr uint64_t kHigh = 0x8080808080808080ULL;
      if (!((w[0] | w[1] | w[2] | w[3]) & kHigh)) {
        i += 32;
        continue;
      }
      int k = 0;
      while (!(w[k] & kHigh)) ++k;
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
  for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
    auto c = static_cast<unsigned char>(s[s.size() - k]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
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

}  // namespace text
