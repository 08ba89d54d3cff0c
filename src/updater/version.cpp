/*
 * Splits version texts into numbers and compares them from left to right.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <optional>

namespace updater {

namespace {

std::optional<uint32_t> read_part(std::string_view p) {
  if (!p.empty() && p.front() == '+') p.remove_prefix(1);
  if (p.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so value stays small enough that the next multiplication cannot
    // overflow 64 bits.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::vector<uint32_t> version_parts(std::string_view text) {
  std::vector<uint32_t> out;
  for (;;) {
    size_t dot = text.find('.');
    // For the last piece dot is npos and substr takes the rest. "1.x.3" gives {1, 3}.
    if (auto v = read_part(text.substr(0, dot))) out.push_back(*v);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return out;
}

bool version_gt(std::string_view a, std::string_view b) {
  auto pa = version_parts(a);
  auto pb = version_parts(b);
  size_t n = std::max(pa.size(), pb.size());
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = i < pa.size() ? pa[i] : 0;
    uint32_t y = i < pb.size() ? pb[i] : 0;
    // The first difference decides: 1.10 is newer than 1.9 because 10 > 9.
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace updater
