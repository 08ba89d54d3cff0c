#pragma once
// The file side of the downloads: one thread that creates part files, hashes and writes the
// body pieces in the order they arrived, and finally checks the digest and moves the file into
// place. The network loop hands it pieces and goes on receiving, so hashing and disk writes do
// not hold up the transfers. Not for use outside src/platform/.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/fd.hpp"
#include "core/result.hpp"
#include "core/sha1.hpp"

namespace platform {

// One body on its way to a target. Its fields are guarded by `mu` (the sink thread writes, the
// loop may discard), except `failed`.
struct PartFile {
  std::mutex mu;
  bool discarded = false;
  std::filesystem::path part;
  std::filesystem::path target;
  std::optional<std::string> sha1;
  fsx::UniqueFd fd;
  bool opened = false;  // created by this download
  Sha1 hash;
  std::optional<LauncherError> error;
  std::atomic<bool> failed{false};  // the file side failed: the transfer may stop
};

class Sink {
 public:
  // `wake` is called (on the sink thread) when the queue has room again after it was full.
  explicit Sink(std::function<void()> wake);

  // Queues a body piece. False when the queue is full: the caller should pause the transfer
  // and try again after `wake`.
  bool write(const std::shared_ptr<PartFile>& file, std::string_view piece);
  // After the last piece: close, compare the digest, move into place (or delete). `done` runs on
  // the sink thread with the outcome.
  void finish(const std::shared_ptr<PartFile>& file, std::function<void(Status)> done);
  // The body will not complete: close and delete what was written, now, on the calling thread.
  // Pieces still queued for it are dropped.
  static void discard(PartFile& file);
  bool has_room() const;

 private:
  struct Task {
    enum Kind { Write, Finish } kind;
    std::shared_ptr<PartFile> file;
    std::string piece;
    std::function<void(Status)> done;
  };
  void push(Task t);
  void run();
  static void do_write(PartFile& f, const std::string& piece);
  static Status do_finish(PartFile& f);
  static void remove_part(PartFile& f);

  std::function<void()> wake_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  std::size_t queued_bytes_ = 0;
  bool full_ = false;  // a write was refused since the queue last had room
  std::thread thread_;
};

}  // namespace platform
