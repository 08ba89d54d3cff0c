#pragma once
// One launcher per data directory: the first one holds a lock on the data directory itself for as
// long as it runs, and a second one started on the same directory learns that before it writes
// anything. No file inside it takes part, so deleting or replacing one never frees the lock.
#include <filesystem>
#include <optional>

#include "core/error.hpp"

namespace paths {

struct DataLock {
  enum class State {
    Held,         // this process holds it now, until it ends
    HeldByOther,  // another launcher runs on this directory
    NoDirectory,  // the data directory does not exist and cannot be made (`error` says why)
    Unavailable,  // the lock cannot be taken for another reason (`error` says why)
  };
  State state;
  std::optional<LauncherError> error;
};

// Takes the lock of `root` for the rest of the process. The directory is created only when it
// does not exist yet; nothing inside it is created or written.
DataLock lock_data_dir(const std::filesystem::path& root);

}  // namespace paths
