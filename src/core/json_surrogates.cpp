#include "core/json_surrogates.hpp"

#include <optional>

namespace json {
namespace {

// The code unit of a "\uXXXX" escape at `at`, if there is one.
std::optional<unsigned> escape_at(std::string_view s, size_t at) {
  // The length check comes first, so a text that ends in mid-escape gives nothing and no byte past
  // the end is read.
  if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return std::nullopt;
  unsigned v = 0;
  for (size_t k = at + 2; k < at + 6; ++k) {
    char c = s[k];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

bool is_high(unsigned u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(unsigned u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string replace_lone_surrogates(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool in_string = false;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    auto unit = escape_at(s, i);
    if (!unit) {  // another escape: both characters as they are
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high(*unit)) {
      auto next = escape_at(s, i + 6);
      if (next && is_low(*next)) {
        out.append(s.substr(i, 12));
        i += 12;
        continue;
      }
      out.append("\\ufffd");
    } else if (is_low(*unit)) {
      out.append("\\ufffd");
    } else {
      out.append(s.substr(i, 6));
    }
    i += 6;
  }
  return out;
}

}  // namespace json
