/*
 * Claims a data directory for this process with a non-blocking flock on a file inside it, making
 * the directory first when it is missing.
 */
#include "paths/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace paths {

DataLock lock_data_dir(const std::filesystem::path& root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::filesystem::create_directories(root, ec);
    if (ec) return DataLock::Unavailable;
  }
  const std::filesystem::path file = root / kDataLockFile;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return DataLock::Unavailable;
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return DataLock::Held;  // the descriptor stays open until the process ends
  // Saved before close, which may overwrite errno; EWOULDBLOCK alone means that another open
  // descriptor has the lock.
  const int err = errno;
  ::close(fd);
  return err == EWOULDBLOCK ? DataLock::HeldByOther : DataLock::Unavailable;
}

}  // namespace paths
