#pragma once
// Creating directories from a command, on the blocking pool.
#include <filesystem>
#include <span>

#include "core/result.hpp"

namespace platform {

// Creates the directory and its missing parents. Failure: LauncherError::Io.
Status create_dirs(const std::filesystem::path& dir);
// The same for each directory in order, in one trip to the pool; the first failure stops.
Status create_dirs(std::span<const std::filesystem::path> dirs);

}  // namespace platform
