#pragma once
// What a download set and the engine loop share. Not for use outside src/platform/.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/download_engine.hpp"
#include "platform/http/curl_common.hpp"

namespace platform {

struct DownloadSet::State {
  std::shared_ptr<http::Client::Impl> client;
  std::size_t max_parallel = 0;

  // Guarded by mu.
  mutable std::mutex mu;
  std::condition_variable cv;
  std::deque<DownloadJob> queue;       // waiting for a free slot
  std::deque<DownloadResult> results;  // finished, not taken yet
  std::size_t outstanding = 0;         // added, result not taken yet
  bool closed = false;                 // failed or cancelled: no further result
  bool known = false;                  // the engine has been told about this set
  bool released = false;               // after a cancel: the engine holds nothing of it

  // Engine thread only.
  std::size_t running = 0;  // jobs taken from the queue whose result is not given yet
};

struct DownloadEngine::Impl {
  virtual ~Impl() = default;
  // The set has jobs in its queue (first time: the engine starts looking at it).
  virtual void notify(const std::shared_ptr<DownloadSet::State>& set) = 0;
  // Drops every job of the set; sets `released` under the set's lock when done.
  virtual void cancel(const std::shared_ptr<DownloadSet::State>& set) = 0;
  std::atomic<std::uint64_t> started{0};
};

// A stable key for a path: absolute and lexically normal.
std::string path_key(const std::filesystem::path& p);

}  // namespace platform
