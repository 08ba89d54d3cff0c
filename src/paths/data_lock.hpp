#pragma once
// One launcher per data directory: the first one holds a lock on a file in it for as long as it
// runs, and a second one started on the same directory learns that before it writes anything.
#include <filesystem>

namespace paths {

enum class DataLock {
  Held,         // this process holds it now, until it ends
  HeldByOther,  // another launcher runs on this directory
  Unavailable,  // the directory or its lock file cannot be made; start-up reports what is wrong
};

// The lock file inside the data directory.
inline constexpr const char* kDataLockFile = ".zarvi-launcher.lock";

// Takes the lock of `root` for the rest of the process. The directory is created only when it
// does not exist yet; an existing lock file is opened, never written.
DataLock lock_data_dir(const std::filesystem::path& root);

}  // namespace paths
