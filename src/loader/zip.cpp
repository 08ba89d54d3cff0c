/*
 * Reads zip archives held in memory through libarchive and unpacks single entries to disk under a
 * size limit. Archive::read, extract and for_each share walk, which opens a fresh Reader over the
 * bytes and passes file entries to a callback until it reports a match. Extraction goes through
 * write_entry, which fills a part file and renames it onto the target when complete. An entry's
 * data can be read only while the walk stands on that entry, so the callbacks do their work before
 * they return.
 */
#include "loader/zip.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/fs.hpp"
#include "paths/paths.hpp"
#include "platform/download_engine.hpp"

namespace loader::zip {
namespace {

namespace fs = std::filesystem;

// Owns the libarchive handle and frees it on destruction. It is passed around by unique_ptr or
// reference, because a copy would free the same handle twice. The error functions copy the
// message, which belongs to the handle, into the returned error.
struct Reader {
  archive* a = archive_read_new();
  ~Reader() { archive_read_free(a); }
  // The archive or an entry header cannot be read.
  LauncherError error() const {
    const char* msg = archive_error_string(a);
    return LauncherError::zip(msg ? msg : "invalid zip archive");
  }
  // An entry's data cannot be read.
  LauncherError read_error() const {
    const char* msg = archive_error_string(a);
    return LauncherError::io_other(msg ? msg : "invalid zip entry data");
  }
};

Result<std::unique_ptr<Reader>> open(const std::string& bytes) {
  auto r = std::make_unique<Reader>();
  archive_read_support_format_zip_seekable(r->a);
  // libarchive reads from this memory without copying it, so `bytes` must stay alive and unchanged
  // for as long as the Reader is in use.
  if (archive_read_open_memory(r->a, bytes.data(), bytes.size()) != ARCHIVE_OK) return r->error();
  return r;
}

// Entries without a name are rejected along with directories, which also lets walk build a
// std::string from the name without meeting a null pointer.
bool is_file(archive_entry* e) {
  const char* name = archive_entry_pathname(e);
  std::string_view n = name ? name : "";
  return !n.empty() && n.back() != '/' && archive_entry_filetype(e) != AE_IFDIR;
}

// A part file of this writer's own beside the target ("x-1.0.jar" -> "x-1.0.<pid>-<n>.part"). Two
// installs may write the same library at once; with one shared part file, one of them would
// truncate or rename the other's half-written file.
int open_own_part(const fs::path& target, fs::path& part) {
  static std::atomic<unsigned long> serial{0};
  fs::path stem = platform::part_path(target);
  stem.replace_extension();
  while (true) {
    part = stem;
    part += "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
    // O_EXCL makes creation fail if the name is taken, for example by a file left from an earlier
    // process with the same id; the loop then tries the next number. Other failures return -1 with
    // errno still set for the caller.
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

LauncherError too_large(std::string_view name) {
  return LauncherError::zip("entry too large: " + std::string(name));
}

// The current entry's data into `target`, through its part file; at most `max` bytes.
Status write_entry(Reader& r, archive_entry* e, const fs::path& target, std::uint64_t max) {
  const char* name = archive_entry_pathname(e);
  // A declared size over the limit is refused before a file is created. The size may be absent or
  // wrong, so the loop below also counts the real bytes.
  if (archive_entry_size_is_set(e) && static_cast<std::uint64_t>(archive_entry_size(e)) > max)
    return too_large(name);
  TRY_VOID(paths::ensure_parent(target));
  fs::path part;
  int fd = open_own_part(target, part);
  if (fd < 0) return fsx::io_error(errno);
  // The error argument is built before this runs, so close and unlink cannot change the errno it
  // reports.
  auto fail = [&](LauncherError e) -> Status {
    ::close(fd);
    ::unlink(part.c_str());
    return e;
  };
  char buf[65536];
  std::uint64_t written = 0;
  while (true) {
    la_ssize_t n = archive_read_data(r.a, buf, sizeof buf);
    if (n < 0) return fail(r.read_error());
    if (n == 0) break;
    written += static_cast<std::uint64_t>(n);
    // Tested before the block is written, so the part file stays within `max`. With a limit of
    // 100000, a second full block of 65536 raises the count to 131072 and fails while 65536 bytes
    // are on disk.
    if (written > max) return fail(too_large(name));
    // write may take fewer bytes than asked, so the loop goes on from `off` until the block is
    // stored; an interrupted call is repeated.
    for (la_ssize_t off = 0; off < n;) {
      ssize_t w = ::write(fd, buf + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail(fsx::io_error(errno ? errno : EIO));
      off += w;
    }
  }
  // close can report a write error that was held back, so it is checked before the rename. `fail`
  // is not used from here on because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(part.c_str());
    return fsx::io_error(e);
  }
  // The rename replaces the target in one step, so a reader sees the old file or the complete new
  // one, not a partial one.
  if (::rename(part.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(part.c_str());
    return fsx::io_error(e);
  }
  return {};
}

// Walks the entries until `visit` returns true (found) or the archive ends.
Result<bool> walk(
    const std::string& bytes,
    const std::function<Result<bool>(Reader&, archive_entry*, const std::string&)>& visit) {
  auto r = TRY(open(bytes));
  archive_entry* e = nullptr;
  while (true) {
    int rc = archive_read_next_header(r->a, &e);
    if (rc == ARCHIVE_EOF) return false;
    // A warning still leaves a usable entry, so the walk goes on; other results apart from the end
    // of the archive stop it with an error.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return r->error();
    if (!is_file(e)) continue;
    if (TRY(visit(*r, e, archive_entry_pathname(e)))) return true;
  }
}

}  // namespace

Result<Archive> Archive::open_file(const fs::path& file) {
  std::error_code ec;
  // The size is checked first so that an oversized file is refused without being loaded into
  // memory.
  auto size = fs::file_size(file, ec);
  if (ec) return fsx::io_error(ec);
  if (size > kMaxArchive) return LauncherError::zip("archive too large: " + file.string());
  return Archive(TRY(fsx::read_file(file)));
}

// The first entry whose name matches exactly is returned. A name that is not found is a success
// holding no value, which lets callers tell an absent entry from an unreadable archive.
Result<std::optional<std::string>> Archive::read(std::string_view name, std::uint64_t max) const {
  std::optional<std::string> out;
  TRY_VOID(walk(*bytes_, [&](Reader& r, archive_entry*, const std::string& entry) -> Result<bool> {
    if (entry != name) return false;
    std::string data;
    char buf[65536];
    while (true) {
      la_ssize_t n = archive_read_data(r.a, buf, sizeof buf);
      if (n < 0) return r.read_error();
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
      // The limit is checked after the append, so memory use can pass `max` by at most one buffer
      // of 65536 bytes before the entry is refused.
      if (data.size() > max) return too_large(entry);
    }
    out = std::move(data);
    return true;
  }));
  return out;
}

// Returns false when no entry has the name, in which case `target` is not touched.
Result<bool> Archive::extract(std::string_view name, const fs::path& target,
                              std::uint64_t max) const {
  return walk(*bytes_, [&](Reader& r, archive_entry* e, const std::string& entry) -> Result<bool> {
    if (entry != name) return false;
    TRY_VOID(write_entry(r, e, target, max));
    return true;
  });
}

Status Archive::for_each(
    const std::function<Status(const std::string& name, const WriteTo& write_to)>& visit,
    std::uint64_t max) const {
  TRY_VOID(
      walk(*bytes_, [&](Reader& r, archive_entry* e, const std::string& entry) -> Result<bool> {
        // The callback holds references to the current reader and entry, so a visitor must call it
        // during its visit and not store it. A visitor that does not call it skips the entry.
        WriteTo write_to = [&r, e, max](const fs::path& target) {
          return write_entry(r, e, target, max);
        };
        TRY_VOID(visit(entry, write_to));
        // Returning false keeps the walk going to the end of the archive; an error from the
        // visitor stops it earlier.
        return false;
      }));
  return {};
}

}  // namespace loader::zip
