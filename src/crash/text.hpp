#pragma once
// Text helpers of the crash analysis. Texts are valid UTF-8; "characters" are Unicode scalar
// values, and white space is Unicode white space.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace crash {

// The last n characters of the text; the whole text when it has n characters or fewer.
std::string tail_chars(std::string_view text, size_t n);
// The first n characters of the text.
std::string_view head_chars(std::string_view text, size_t n);

// An ASCII letter, an ASCII digit, "_" or "-".
inline bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Without white space at both ends.
std::string_view trim(std::string_view s);
// The first white-space-separated word, or none.
std::optional<std::string_view> first_word(std::string_view s);
}  // namespace crash
