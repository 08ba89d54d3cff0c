#include "paths/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/fs.hpp"

namespace paths {

DataLock lock_data_dir(const std::filesystem::path& root) {
  using State = DataLock::State;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::filesystem::create_directories(root, ec);
    if (ec) return {State::NoDirectory, fsx::io_error(ec)};
  }
  // The directory itself (through a link, when the data directory is one): a second launcher on
  // the same directory reaches the same lock whatever lies inside it.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return {err == ENOTDIR ? State::NoDirectory : State::Unavailable, LauncherError::io_errno(err)};
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return {State::Held, std::nullopt};  // the descriptor stays open until the end
  const int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) return {State::HeldByOther, std::nullopt};
  return {State::Unavailable, LauncherError::io_errno(err)};
}

}  // namespace paths
