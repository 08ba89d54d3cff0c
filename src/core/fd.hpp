#pragma once
// File descriptors: an owner that closes on every path, and the read and write loops that retry
// on EINTR.
#include <sys/types.h>

#include <functional>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace fsx {

// Owns one descriptor (or none: -1) and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held (its close error is lost) and holds `fd` instead.
  void reset(int fd = -1);
  // Closes the descriptor now; the errno of a failed close, else 0.
  int close();

 private:
  int fd_ = -1;
};

// read(2) that retries when a signal interrupts it: the byte count, 0 at the end, -1 with errno.
ssize_t read_some(int fd, void* buf, size_t size);

// Reads `fd` to its end and hands every piece to `on_chunk` as it comes. A read error is
// LauncherError::Io.
Status read_to_end(int fd, const std::function<void(std::string_view chunk)>& on_chunk);

// Writes every byte, retrying short writes and interrupted calls. Failure: LauncherError::Io
// ("failed to write whole buffer" when the system takes no byte at all).
Status write_all(int fd, std::string_view data);

}  // namespace fsx
