#pragma once
// UTF-8 checks and the lossy conversion used for paths and process output.
#include <filesystem>
#include <string>
#include <string_view>

namespace text {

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

}  // namespace text
