// Verified single-file downloads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/fs.hpp"
#include "core/sha1.hpp"
#include "platform/runtime.hpp"
#include "versions/install.hpp"
#include "versions/target_locks.hpp"

namespace fs = std::filesystem;

namespace versions::install {

std::string sha1_hex(std::string_view bytes) {
  return ::sha1_hex(bytes);
}

fs::path part_path(const fs::path& target) {
  fs::path p = target;
  p.replace_extension("part");
  return p;
}

namespace {

bool path_exists(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

Status write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fsx::io_error(errno);
    }
    if (n == 0) return LauncherError::io_other("failed to write whole buffer");
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// The transfer itself, with the target already held: part file, hash, check, rename.
Status fetch_verified(http::Client& client, const std::string& url, const fs::path& target,
                      const std::string& sha1) {
  TRY_VOID(paths::ensure_parent(target));
  const fs::path part = part_path(target);
  Sha1 hash;
  int fd = -1;
  long refused = 0;
  std::optional<LauncherError> io;
  auto stream = client.stream(
      http::Request{"GET", url, {}, {}},
      [&](long status, const http::Headers&) {
        if (status >= 400 && status <= 599) {
          refused = status;
          return false;
        }
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
          io = fsx::io_error(errno);
          return false;
        }
        return true;
      },
      [&](std::string_view chunk) {
        hash.update(chunk);
        if (auto st = write_all(fd, chunk); !st) {
          io = std::move(st).error();
          return false;
        }
        return true;
      });
  if (refused) {
    http::Response head;
    head.status = refused;
    head.url = url;
    return head.error_for_status();
  }
  if (io) {
    if (fd >= 0) ::close(fd);
    return *io;
  }
  if (!stream) {
    // A body cut short must not survive as a part file.
    if (fd >= 0) ::close(fd);
    ::unlink(part.c_str());
    return std::move(stream).error();
  }
  if (fd < 0) return LauncherError::http("error reading response body for url (" + url + ")");
  if (::fdatasync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fsx::io_error(err);
  }
  if (::close(fd) != 0) return fsx::io_error(errno);
  if (hash.hex_digest() != sha1) {
    ::unlink(part.c_str());
    return LauncherError::hash_mismatch(target.string());
  }
  if (::rename(part.c_str(), target.c_str()) != 0) return fsx::io_error(errno);
  return {};
}

Status with_sha1_held(http::Client& client, const std::string& url, const fs::path& target,
                      const std::string& sha1) {
  if (path_exists(target)) {
    auto have = sha1_file_hex(target);
    if (have && *have == sha1) return {};
  }
  return fetch_verified(client, url, target, sha1);
}

}  // namespace

Status download_with_sha1(http::Client& client, const std::string& url, const fs::path& target,
                          const std::string& sha1) {
  auto held = TargetLocks::global().hold(target);
  return with_sha1_held(client, url, target, sha1);
}

Status download_if_missing_or_bad_size(http::Client& client, const std::string& url,
                                       const fs::path& target, uint64_t size,
                                       const std::string& sha1) {
  auto held = TargetLocks::global().hold(target);
  Result<bool> same_size = platform::blocking([&]() -> Result<bool> {
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size;
  });
  if (same_size && *same_size) return {};
  return with_sha1_held(client, url, target, sha1);
}

}  // namespace versions::install
