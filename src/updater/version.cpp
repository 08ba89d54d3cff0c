/*
 * Orders dotted version texts by number, not by letters. Parts that are not plain numbers vanish
 * and later ones move up: "1.x.3" gives {1, 3}.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <optional>

#include "core/text.hpp"

namespace updater {

std::vector<uint32_t> version_parts(std::string_view text) {
  std::vector<uint32_t> out;
  for (;;) {
    size_t dot = text.find('.');
    if (auto v = text::parse_u32(text.substr(0, dot))) out.push_back(*v);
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
    // The first differing part decides: 1.10 beats 1.9 because 10 > 9.
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace updater
