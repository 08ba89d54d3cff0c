#pragma once
// The restart script of a self-update: it waits for the launcher to end, moves the new executable
// over the old one, starts it and removes itself and its private folder.
#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// One shell word that the shell takes literally: the text in single quotes, each single quote
// inside written as '\''.
std::string shell_quote(std::string_view text);

// The script text, every line ended by a line feed. `dir` is the private folder that holds the
// download and the script; it is removed at the end when it is empty.
std::string update_script(uint32_t pid, std::string_view download, std::string_view exe,
                          std::string_view dir);

}  // namespace updater
