// Reading the instance's game log and newest crash report, and putting the analysis together.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "crash/analysis.hpp"
#include "mods/mods.hpp"

namespace fs = std::filesystem;

namespace crash {

namespace {

constexpr size_t kChunk = 256 << 10;

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<fs::path> newest_file(const fs::path& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::optional<fs::path> best;
  struct timespec best_time {};
  while (dirent* e = ::readdir(d.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const struct timespec t = st.st_mtim;
    bool later = !best || t.tv_sec > best_time.tv_sec ||
                 (t.tv_sec == best_time.tv_sec && t.tv_nsec > best_time.tv_nsec);
    if (later) {
      best = dir / e->d_name;
      best_time = t;
    }
  }
  return best;
}

std::optional<std::string> read_tail(const fs::path& file, size_t n) {
  // Only a regular file is read: a pipe or a device in the log's place could block for ever.
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Of a larger file only its end is read, however large it is (or grows while it is read). A
  // character cut at the front of that window is left out.
  const uint64_t window = fsx::kMaxInstanceFileBytes;
  uint64_t left = window;
  size_t skip_front = 0;
  if (static_cast<uint64_t>(st.st_size) > window) {
    if (::lseek(f.fd, st.st_size - static_cast<off_t>(window), SEEK_SET) < 0) return std::nullopt;
    skip_front = 3;
  }
  // The last n characters lie in the last 4n bytes of valid UTF-8; a few more bytes cover a
  // character cut at the front.
  const size_t keep = 4 * n + 4;
  // Two buffers in turn, each large enough for the tail, so that a full piece is the tail as it
  // stands and nothing is copied while the file streams past; only a short piece (the last one)
  // is joined to the one before it. Small buffers stay in the processor's cache.
  const size_t size = std::max(kChunk, 2 * keep);
  std::unique_ptr<char[]> bufs[2] = {std::make_unique<char[]>(size),
                                     std::make_unique<char[]>(size)};
  int cur = 0;
  std::string_view last;  // the tail when `joined` is not in use: a piece in the other buffer
  std::string joined;
  bool use_joined = true;
  size_t held = 0;  // the start of a character that the last piece did not finish
  while (left > 0) {
    char* buf = bufs[cur].get();
    ssize_t got =
        ::read(f.fd, buf + held, static_cast<size_t>(std::min<uint64_t>(size - held, left)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    left -= static_cast<uint64_t>(got);
    std::string_view all(buf, held + static_cast<size_t>(got));
    while (skip_front > 0 && !all.empty() && (static_cast<unsigned char>(all[0]) & 0xC0) == 0x80) {
      all.remove_prefix(1);
      --skip_front;
    }
    skip_front = 0;
    held = text::unfinished_tail(all);
    std::string_view piece = all.substr(0, all.size() - held);
    if (!text::is_valid_utf8(piece)) return std::nullopt;
    if (piece.size() >= keep) {
      last = piece;
      use_joined = false;
    } else {
      std::string t(use_joined ? std::string_view(joined) : last);
      t.append(piece);
      if (t.size() > keep) t.erase(0, t.size() - keep);
      joined = std::move(t);
      use_joined = true;
    }
    cur ^= 1;
    std::memcpy(bufs[cur].get(), all.data() + piece.size(), held);
  }
  if (held != 0) return std::nullopt;  // the file ends inside a character
  return text::tail_chars(use_joined ? std::string_view(joined) : last, n);
}

CrashAnalysis analyze(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id) {
  CrashAnalysis out;
  const safe::PlainName* id = instance_id.get();
  if (!id) return out;
  const fs::path dir = paths.instance_dir(*id);
  const fs::path log = dir / "logs" / "latest.log";
  const auto crash_file = newest_file(dir / "crash-reports");

  std::string text;
  if (auto tail = read_tail(log, kFileTailChars)) {
    text += *tail;
    text += '\n';
  }
  if (crash_file) {
    if (auto tail = read_tail(*crash_file, kFileTailChars)) text += *tail;
  }
  // The mods' file names; none when they cannot be listed.
  const std::vector<std::string> none;
  const auto installed = mods::file_names(paths, instance_id);
  out.issues = detect_issues(text, installed ? *installed : none);
  out.raw_excerpt = text::tail_chars(text, kExcerptChars);
  std::error_code ec;
  if (fs::exists(log, ec)) out.log_path = text::path_text(log);
  if (crash_file) out.crash_path = text::path_text(*crash_file);
  return out;
}

}  // namespace crash
