#pragma once
// The game's option files in an instance folder: options.txt (edited line by line), and the fixed
// settings of the Sodium and Nvidium renderer mods.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace tuning {

using OptionSet = std::array<std::pair<std::string_view, std::string_view>, 12>;

// The twelve keys in the order they are applied, with the boost values and with the game's
// defaults (the revert).
extern const OptionSet kBoostOptions;
extern const OptionSet kDefaultOptions;

// config/sodium-options.json (584 bytes, no line feed at the end) and config/nvidium.properties
// (36 bytes), written byte for byte.
extern const std::string_view kSodiumOptions;
extern const std::string_view kNvidiumProperties;

// Sets "key:value" in the options text: every line whose text after its leading white space
// starts with "key:" is replaced by the entry; when none does, the entry is appended. Every line
// comes out with one LF (CR LF becomes LF).
void apply_option(std::string& text, std::string_view key, std::string_view value);
// apply_option for each entry of the set, in order.
void apply_options(std::string& text, const OptionSet& set);

// options.txt: none when its status cannot be read (links followed); its bytes decoded as UTF-8
// with every ill-formed sequence as U+FFFD; LauncherError::Io when present but unreadable, which
// includes anything but a regular file (never waited for) and a file larger than 64 MiB.
Result<std::optional<std::string>> read_options(const std::filesystem::path& file);

// Writes a whole option file atomically (temporary file, fsync, rename), so that a failed write
// leaves the old file as it was.
Status write_option_file(const std::filesystem::path& file, std::string_view text);

// Creates config/ in the instance folder and writes config/nvidium.properties.
Status write_nvidium_config(const std::filesystem::path& instance_dir);

}  // namespace tuning
