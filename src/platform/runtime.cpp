#include "platform/runtime.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {
// Set on the threads of the blocking pool: a blocking job that asks for more blocking work runs
// it in place instead of waiting for a thread of its own pool.
thread_local bool on_blocking_thread = false;
}  // namespace

// Threads are started on demand up to `max_threads` and kept while there is work; an idle thread
// waits a while for new work before it ends. Past the bound, jobs wait in the queue (in order)
// for the next free thread.
class ElasticPool {
 public:
  ElasticPool(const char* name, size_t max_threads, bool blocking)
      : name_(name), max_threads_(max_threads), blocking_(blocking) {}

  void submit(std::function<void()> job) {
    std::unique_lock lk(mu_);
    queue_.push_back(std::move(job));
    // Every queued job needs an idle thread of its own: a woken thread counts as idle until it
    // runs, so comparing with the queue (not with zero) keeps two quick submits from sharing one.
    if (queue_.size() <= idle_ || threads_ >= max_threads_) {
      cv_.notify_one();
      return;
    }
    ++threads_;
    lk.unlock();
    try {
      std::thread([this] { loop(); }).detach();
    } catch (const std::system_error&) {
      // No thread can be started now (out of resources): the job stays queued and the next
      // thread that finishes its work takes it, instead of the exception ending the process.
      lk.lock();
      --threads_;
      cv_.notify_one();
    }
  }

 private:
  void loop() {
    pthread_setname_np(pthread_self(), name_);
    on_blocking_thread = blocking_;
    std::unique_lock lk(mu_);
    while (true) {
      if (queue_.empty()) {
        ++idle_;
        bool got = cv_.wait_for(lk, kIdleTime, [&] { return !queue_.empty(); });
        --idle_;
        if (!got) {
          --threads_;
          return;
        }
      }
      auto job = std::move(queue_.front());
      queue_.pop_front();
      lk.unlock();
      try {
        job();
      } catch (...) {
        // A task's failure must not end the process. Commands catch their own failures and
        // answer with them; nothing else is expected to throw.
      }
      job = nullptr;  // what the job held goes now, not when the next one arrives
      lk.lock();
    }
  }

  static constexpr auto kIdleTime = std::chrono::seconds(3);
  const char* name_;
  const size_t max_threads_;
  const bool blocking_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  size_t idle_ = 0;
  size_t threads_ = 0;
};

// Commands wait on locks, the network and children, but a lock holder never needs a thread of
// the command pool to go on: downloads run on the engine's threads, file work on the blocking
// pool, children on their own readers. So a bounded pool cannot deadlock, and waiters beyond
// the bound wait in its queue instead of as threads.
Runtime::Runtime()
    : workers_(new ElasticPool("zl-worker", kMaxWorkers, false)),
      blocking_(new ElasticPool("zl-blocking", kMaxBlocking, true)),
      companions_(new ElasticPool("zl-companion", static_cast<size_t>(-1), false)) {}

Runtime& Runtime::global() {
  static Runtime* rt = new Runtime();  // lives until the process ends
  return *rt;
}

void Runtime::spawn(std::function<void()> task) {
  workers_->submit(std::move(task));
}

void Runtime::spawn_companion(std::function<void()> task) {
  companions_->submit(std::move(task));
}

void Runtime::run_blocking(std::function<void()> job) {
  if (on_blocking_thread) {
    job();
    return;
  }
  blocking_->submit(std::move(job));
}

}  // namespace platform
