/*
 * Implements descriptor ownership and the blocking read and write loops. The loops borrow a plain
 * descriptor and never close it; closing is left to UniqueFd.
 */
#include "core/fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace fsx {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // The descriptor is given up before the close, so even after an error the destructor cannot
  // close a number that may since have been reused.
  int rc = ::close(std::exchange(fd_, -1));
  return rc == 0 ? 0 : errno;
}

ssize_t read_some(int fd, void* buf, size_t size) {
  while (true) {
    ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

Status read_to_end(int fd, const std::function<void(std::string_view chunk)>& on_chunk) {
  char buf[65536];
  while (true) {
    ssize_t n = read_some(fd, buf, sizeof buf);
    if (n < 0) return LauncherError::io_errno(errno);
    if (n == 0) return {};
    on_chunk(std::string_view(buf, static_cast<size_t>(n)));
  }
}

Status write_all(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LauncherError::io_errno(errno);
    }
    if (n == 0) return LauncherError::io_other("failed to write whole buffer");
    // A short write moves on by the bytes taken, and the loop sends the rest.
    p += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace fsx
