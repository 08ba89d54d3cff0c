#pragma once
// File helpers shared by every module: atomic writes and the store-file rules. (Names and paths
// from outside have their own types: core/safe_path.hpp.)
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace fsx {

namespace fs = std::filesystem;

// Writes the file through a temporary file in the same directory: created with `mode` before any
// byte is written, fsynced, then renamed over the target. The user's umask applies as it would to
// a plain create; an owner-only `mode` (such as 0600) is kept exactly.
Status write_atomic(const fs::path& path, std::string_view data, mode_t mode = 0666);

// The whole file, or LauncherError::Io.
Result<std::string> read_file(const fs::path& path);

// The most that is read of a file found in an instance folder (the option files, the metadata
// file): a larger one counts as unreadable. Of a log only its last this many bytes are read.
inline constexpr std::uint64_t kMaxInstanceFileBytes = 64ull << 20;

// The store-file rule: none when the file's status cannot be read (above all: it does not
// exist); the content when it can be read; LauncherError::Io when it exists but cannot be read,
// which includes a path that is not a regular file (a FIFO, a device, a folder) and a file larger
// than `max_bytes`. The file is opened without waiting and checked again on the descriptor, so
// nothing swapped in after the first check can block the read or make it endless. An
// `owner_only` file that is readable by others is narrowed to its owner before it is read.
Result<std::optional<std::string>> read_store_file(
    const fs::path& path, bool owner_only = false,
    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

// A store file that exists but does not parse is copied aside as "<name>.corrupt-<UTC time>"
// before the next save replaces it, unless a copy with the same content is already there. The
// copy and the original are owner-only. Failures are ignored: the load goes on with the default.
void keep_corrupt_copy(const fs::path& path);

// Renames `from` to `to` unless `to` exists; an existing target is never replaced and gives
// LauncherError::Io ("File exists"), like any failed rename.
Status rename_no_replace(const fs::path& from, const fs::path& to);

// errno as LauncherError::Io.
LauncherError io_error(int err);
LauncherError io_error(const std::error_code& ec);

}  // namespace fsx
