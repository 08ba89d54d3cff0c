#pragma once
// The small text rules that every module shares: UTF-8 checks, decoding and encoding; white
// space, trimming and splitting; letter case; token replacement; decimal numbers. Texts are
// bytes; a "character" is a Unicode scalar value in UTF-8.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// UTF-8

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);
// How many bytes at the end start a character that the bytes do not finish (0 to 3). A check of
// a stream holds them back and checks them with the next piece.
size_t unfinished_tail(std::string_view bytes);
// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A path's text for the command line: its bytes, lossily converted.
inline std::string path_text(const std::filesystem::path& p) {
  return lossy_utf8(p.native());
}

// The character that starts at byte `at`. `length` is its number of bytes; for bytes that are
// not well-formed UTF-8 there is no `code_point`, and `length` covers the ill-formed part (at
// least one byte).
struct Decoded {
  std::optional<char32_t> code_point;
  size_t length;
};
Decoded decode_at(std::string_view s, size_t at);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// The first n characters of a valid UTF-8 text; the whole text when it has fewer.
std::string_view head_chars(std::string_view s, size_t n);
// The last n characters of a valid UTF-8 text; the whole text when it has fewer.
std::string tail_chars(std::string_view s, size_t n);

// White space

// A character with the Unicode White_Space property: U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t c);
// The length in bytes of the white-space character at byte `at`, 0 when there is none there.
size_t white_space_at(std::string_view s, size_t at = 0);
// ASCII white space only: a blank, or U+0009 to U+000D.
bool is_ascii_white_space(char c);

// Without white space at the start, at the end, or at both ends.
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);
// Without ASCII white space at both ends (bytes above 0x7F are kept).
std::string_view trim_ascii(std::string_view s);

// The pieces between runs of white space, in order; empty pieces are dropped.
std::vector<std::string> split_white_space(std::string_view s);
// The first piece between white space, or none when the text is white space only.
std::optional<std::string_view> first_word(std::string_view s);

// Letter case

// Every character mapped to its lower-case (upper-case) form by the simple one-to-one case
// mappings of the Unicode character database; characters without one, and bytes that are not
// well-formed UTF-8, stay as they are.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// Only the ASCII letters A to Z lower-cased; every other byte stays.
std::string ascii_lower(std::string_view s);

// Tokens

// Every occurrence of `token`, from left to right, replaced by `with`; the replacement itself is
// never searched again. An empty token changes nothing.
void replace_all(std::string& s, std::string_view token, std::string_view with);

// Numbers

// One or more ASCII digits, optionally after one "+", of a value that fits in 32 bits unsigned;
// anything else is none.
std::optional<uint32_t> parse_u32(std::string_view s);

}  // namespace text
