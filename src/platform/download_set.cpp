// Download sets: the caller's side of the engine (reuse checks, the result queue, cancelling)
// and the one-file and lazy-list helpers.
#include <sys/stat.h>
#include <sys/xattr.h>

#include "core/sha1.hpp"
#include "platform/download_internal.hpp"

namespace platform {

namespace fs = std::filesystem;

fs::path part_path(const fs::path& target) {
  fs::path p = target;
  // A leading dot alone is no extension, so ".config" becomes ".config.part". Text after a later
  // dot is one: a target named "1.20.1" gets "1.20.part".
  if (p.filename().has_extension())
    p.replace_extension("part");
  else
    p += ".part";
  return p;
}

namespace {
constexpr const char* kPartMark = "user.zarvi-launcher.part";
}  // namespace

void mark_as_part(int fd) {
  ::fsetxattr(fd, kPartMark, "1", 1, 0);
}

void unmark_part(int fd) {
  ::fremovexattr(fd, kPartMark);
}

bool is_marked_part(const fs::path& path) {
  struct stat st;
  // Neither call follows a symbolic link, so a link of that name is not taken for a left-over part
  // file. A missing attribute or a longer value makes lgetxattr return -1, which also means no.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char value[1];
  return ::lgetxattr(path.c_str(), kPartMark, value, sizeof value) == 1 && value[0] == '1';
}

std::string path_key(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  // Works on the text alone: "a/../b.jar" and "b.jar" give one key, while two names that meet
  // through a symbolic link give two. If absolute() fails, the path is normalized as given.
  return (ec ? p : abs).lexically_normal().string();
}

namespace {

// Whether an existing target may stay as it is. Every failure here just means "fetch it".
bool keep_existing(const DownloadJob& job) {
  if (job.reuse == Reuse::None) return false;
  // A wrong size does not settle it: the check falls through to the digest, so a file of 90 bytes
  // where 100 were expected is still kept when its SHA-1 matches.
  if (job.reuse == Reuse::SizeOrSha1 && job.size) {
    struct stat st;
    if (::stat(job.target.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) == *job.size)
      return true;
  }
  if (!job.sha1) return false;
  auto digest = sha1_file_hex(job.target);
  return digest && *digest == *job.sha1;
}

}  // namespace

DownloadSet::DownloadSet(http::Client& client, std::size_t max_parallel)
    : state_(std::make_shared<State>()) {
  state_->client = client.impl();
  state_->max_parallel = max_parallel;
}

DownloadSet::~DownloadSet() {
  cancel();
}

void DownloadSet::add(DownloadJob job) {
  {
    std::lock_guard lk(state_->mu);
    if (state_->closed) return;
    // Counted before the reuse check, which runs unlocked because hashing a large file may take
    // long.
    ++state_->outstanding;
  }
  if (keep_existing(job)) {
    {
      std::lock_guard lk(state_->mu);
      state_->results.push_back({std::move(job.target), {}, false});
    }
    state_->cv.notify_all();
    return;
  }
  {
    std::lock_guard lk(state_->mu);
    state_->queue.push_back(std::move(job));
    state_->known = true;
  }
  DownloadEngine::global().impl().notify(state_);
}

std::optional<DownloadResult> DownloadSet::next() {
  std::unique_lock lk(state_->mu);
  state_->cv.wait(
      lk, [&] { return !state_->results.empty() || state_->closed || state_->outstanding == 0; });
  // Results come before the closed flag, so the failure that closed the set still reaches the
  // caller.
  if (state_->results.empty()) return std::nullopt;
  DownloadResult r = std::move(state_->results.front());
  state_->results.pop_front();
  --state_->outstanding;
  return r;
}

std::size_t DownloadSet::outstanding() const {
  std::lock_guard lk(state_->mu);
  return state_->outstanding;
}

void DownloadSet::cancel() {
  {
    std::lock_guard lk(state_->mu);
    state_->closed = true;
    state_->queue.clear();
    // There is nothing to wait for when every target was kept and the engine never heard of the
    // set, or when the destructor follows an explicit cancel().
    if (!state_->known || state_->released) return;
  }
  DownloadEngine::global().impl().cancel(state_);
  std::unique_lock lk(state_->mu);
  state_->cv.wait(lk, [&] { return state_->released; });
}

Status download(http::Client& client, DownloadJob job) {
  DownloadSet set(client, 1);
  set.add(std::move(job));
  auto r = set.next();
  if (!r) return LauncherError::other("download cancelled");
  return std::move(r->status);
}

Status download_with_sha1(http::Client& client, const std::string& url,
                          const std::filesystem::path& target, const std::string& sha1) {
  DownloadJob job;
  job.url = url;
  job.target = target;
  job.sha1 = sha1;
  job.reuse = Reuse::Sha1;
  return download(client, std::move(job));
}

Status download_if_missing_or_bad_size(http::Client& client, const std::string& url,
                                       const std::filesystem::path& target, std::uint64_t size,
                                       const std::string& sha1) {
  DownloadJob job;
  job.url = url;
  job.target = target;
  job.size = size;
  job.sha1 = sha1;
  job.reuse = Reuse::SizeOrSha1;
  return download(client, std::move(job));
}

Status download_all(http::Client& client, std::size_t max_parallel,
                    const std::function<std::optional<DownloadJob>()>& next_job,
                    const std::function<void(std::size_t)>& on_done) {
  DownloadSet set(client, max_parallel);
  bool more = true;
  auto fill = [&] {
    // Results not yet taken count too. With a limit of 16, each result taken lowers the count to
    // 15 and one more job is asked for. A limit of 0 drains next_job before the first result is
    // taken.
    while (more && (max_parallel == 0 || set.outstanding() < max_parallel)) {
      auto job = next_job();
      if (!job) {
        more = false;
        break;
      }
      set.add(std::move(*job));
    }
  };
  fill();
  std::size_t done = 0;
  while (auto r = set.next()) {
    // Leaving here destroys the set, whose destructor cancels the other jobs and waits until the
    // engine has dropped them.
    if (!r->status) return std::move(r->status);
    ++done;
    if (on_done) on_done(done);
    fill();
  }
  return {};
}

}  // namespace platform
