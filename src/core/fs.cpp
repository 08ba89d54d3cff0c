#include "core/fs.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fd.hpp"
#include "core/time.hpp"
#include "core/uuid.hpp"

namespace fsx {

LauncherError io_error(int err) {
  return LauncherError::io_errno(err);
}

LauncherError io_error(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return LauncherError::io_errno(ec.value());
  return LauncherError::io_other(ec.message());
}

Status write_atomic(const fs::path& path, std::string_view data, mode_t mode) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  fs::path tmp = dir / ("." + path.filename().string() + ".tmp-" + uuid::random_hex(6));
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return io_error(errno);
  auto fail = [&](int err) {
    fd.reset();
    ::unlink(tmp.c_str());
    return io_error(err);
  };
  // The umask narrows a shared file as it would any other; an owner-only file stays exactly that.
  if ((mode & 077) == 0 && ::fchmod(fd.get(), mode) != 0) return fail(errno);
  if (auto st = write_all(fd.get(), data); !st) {
    fd.reset();
    ::unlink(tmp.c_str());
    return st;
  }
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (int err = fd.close(); err != 0) {
    ::unlink(tmp.c_str());
    return io_error(err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return io_error(err);
  }
  UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd) ::fsync(dfd.get());
  return {};
}

Status rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return io_error(errno);
  return {};
}

Result<std::string> read_file(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return io_error(errno);
  std::string out;
  TRY_VOID(read_to_end(fd.get(), [&](std::string_view chunk) { out.append(chunk); }));
  return out;
}

namespace {

// Only a regular file is read: a FIFO would block the open and the read for ever, a device could
// be endless.
Status check_regular(const fs::path& path, const struct stat& st, std::uint64_t max_bytes) {
  if (S_ISDIR(st.st_mode)) return io_error(EISDIR);
  if (!S_ISREG(st.st_mode)) return LauncherError::io_other("not a regular file: " + path.string());
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
    return LauncherError::io_other("file larger than " + std::to_string(max_bytes) +
                                   " bytes: " + path.string());
  return {};
}

}  // namespace

Result<std::optional<std::string>> read_store_file(const fs::path& path, bool owner_only,
                                                   std::uint64_t max_bytes) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::optional<std::string>{};
  TRY_VOID(check_regular(path, st, max_bytes));
  // O_NONBLOCK keeps a path swapped after the check from blocking the open; the descriptor is
  // checked again and read itself, never the path a second time.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return io_error(errno);
  if (::fstat(fd.get(), &st) != 0) return io_error(errno);
  TRY_VOID(check_regular(path, st, max_bytes));
  if (owner_only && (st.st_mode & 077) != 0) (void)::fchmod(fd.get(), st.st_mode & 0700);
  // A file that grows while it is read is read no further than one byte past the limit.
  std::string out;
  char buf[65536];
  while (true) {
    const std::uint64_t left = max_bytes - out.size();  // out never holds more than max_bytes
    const size_t want = left >= sizeof buf ? sizeof buf : static_cast<size_t>(left) + 1;
    ssize_t n = read_some(fd.get(), buf, want);
    if (n < 0) return io_error(errno);
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max_bytes)
      return LauncherError::io_other("file larger than " + std::to_string(max_bytes) +
                                     " bytes: " + path.string());
  }
  return std::optional<std::string>(std::move(out));
}

namespace {

// True when a "<name>.corrupt-*" copy beside `path` already holds `text`.
bool has_copy_of(const fs::path& path, const std::string& text) {
  const std::string prefix = path.filename().string() + ".corrupt-";
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code size_ec;
    if (!it->is_regular_file(size_ec) || it->file_size(size_ec) != text.size() || size_ec) continue;
    auto other = read_file(it->path());
    if (other && *other == text) return true;
  }
  return false;
}

}  // namespace

void keep_corrupt_copy(const fs::path& path) {
  (void)::chmod(path.c_str(), 0600);  // it may hold tokens, and it stays until the next save
  fs::path copy = path;
  copy += ".corrupt-" + UtcTime::now().to_rfc3339();
  auto read = read_store_file(path);
  if (!read || !*read) return;
  const std::string& text = **read;
  if (has_copy_of(path, text)) return;  // one copy per distinct content, not one per start
  // accounts.json holds tokens, so every copy is owner-only from its first byte, whatever the
  // mode of the original.
  UniqueFd fd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return;
  bool ok = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), text).ok();
  fd.reset();
  if (!ok) ::unlink(copy.c_str());
}

}  // namespace fsx
