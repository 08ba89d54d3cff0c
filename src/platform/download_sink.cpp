/*
 * Carries bodies from the network loop to disk through one queue with a byte limit. write() copies
 * each piece into it, and finish() queues behind them, so the digest check and the rename come
 * after the last write. discard() bypasses the queue and takes the file's own lock; pieces still
 * queued then find the file discarded. The queue lock is not held during disk work, so writers
 * wait only for queue changes.
 */
#include "platform/download_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/download_engine.hpp"

namespace platform {

namespace {
// Body bytes waiting for the disk before transfers are paused.
constexpr std::size_t kQueueLimit = 4 * 1024 * 1024;
}  // namespace

Sink::Sink(std::function<void()> wake) : wake_(std::move(wake)) {
  thread_ = std::thread([this] { run(); });
  thread_.detach();  // serves the process until it ends, like the loop that feeds it
}

bool Sink::write(const std::shared_ptr<PartFile>& file, std::string_view piece) {
  {
    std::lock_guard lk(mu_);
    // Tested before the piece is added, so the queue may run past the limit by one piece.
    if (queued_bytes_ >= kQueueLimit) {
      full_ = true;
      return false;
    }
    queued_bytes_ += piece.size();
    tasks_.push_back({Task::Write, file, std::string(piece), {}});
  }
  cv_.notify_one();
  return true;
}

void Sink::finish(const std::shared_ptr<PartFile>& file, std::function<void(Status)> done) {
  push({Task::Finish, file, {}, std::move(done)});
}

void Sink::discard(PartFile& f) {
  std::lock_guard lk(f.mu);
  f.discarded = true;
  remove_part(f);
}

bool Sink::has_room() const {
  std::lock_guard lk(mu_);
  return queued_bytes_ < kQueueLimit;
}

void Sink::push(Task t) {
  {
    std::lock_guard lk(mu_);
    tasks_.push_back(std::move(t));
  }
  cv_.notify_one();
}

void Sink::run() {
  while (true) {
    Task t;
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [&] { return !tasks_.empty(); });
      t = std::move(tasks_.front());
      tasks_.pop_front();
    }
    switch (t.kind) {
      case Task::Write:
        do_write(*t.file, t.piece);
        break;
      case Task::Finish: {
        Status st = do_finish(*t.file);
        t.done(std::move(st));
        break;
      }
    }
    bool wake = false;
    {
      std::lock_guard lk(mu_);
      queued_bytes_ -= t.piece.size();
      // Waking below 2 MiB rather than just under 4 keeps transfers from pausing and resuming
      // around the limit. The callback runs unlocked, so it may call has_room().
      if (full_ && queued_bytes_ < kQueueLimit / 2) {
        full_ = false;
        wake = true;
      }
    }
    if (wake) wake_();
  }
}

namespace {

bool open_part(PartFile& f) {
  f.fd.reset(::open(f.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!f.fd) {
    f.error = LauncherError::io_errno(errno);
    f.failed = true;
    return false;
  }
  mark_as_part(f.fd.get());
  f.opened = true;
  return true;
}

}  // namespace

void Sink::do_write(PartFile& f, const std::string& piece) {
  std::lock_guard lk(f.mu);
  // After a failure the remaining pieces are skipped; the first error stays for do_finish() to
  // return.
  if (f.error || f.discarded) return;
  if (!f.opened && !open_part(f)) return;
  if (f.sha1) f.hash.update(piece);
  if (auto st = fsx::write_all(f.fd.get(), piece); !st) {
    f.error = st.error();
    f.failed = true;
  }
}

Status Sink::do_finish(PartFile& f) {
  std::lock_guard lk(f.mu);
  if (f.discarded) return LauncherError::other("download cancelled");
  if (!f.error && !f.opened) open_part(f);  // an empty body
  if (f.error) {
    remove_part(f);
    return *f.error;
  }
  unmark_part(f.fd.get());
  // A delayed write error may show up only at close, so its result counts.
  if (int err = f.fd.close(); err != 0) {
    LauncherError e = LauncherError::io_errno(err);
    remove_part(f);
    return e;
  }
  if (f.sha1 && f.hash.hex_digest() != *f.sha1) {
    remove_part(f);
    return LauncherError::hash_mismatch(f.target.string());
  }
  if (::rename(f.part.c_str(), f.target.c_str()) != 0) {
    // Saved first, since the calls in remove_part() may overwrite errno.
    LauncherError e = LauncherError::io_errno(errno);
    remove_part(f);
    return e;
  }
  f.opened = false;  // the part file is the target now
  return {};
}

void Sink::remove_part(PartFile& f) {
  f.fd.reset();
  // Unlinks only a file this download opened. After the rename `opened` is false, so a late
  // discard() cannot delete a file that has taken the part name since.
  if (f.opened) ::unlink(f.part.c_str());
  f.opened = false;
}

}  // namespace platform
