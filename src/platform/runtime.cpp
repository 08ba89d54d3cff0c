#include "platform/runtime.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

// Threads are started on demand and kept while there is work; an idle thread waits a while for
// new work before it ends. There is no upper bound: a task that waits on a lock or the network
// never keeps another task from starting.
class ElasticPool {
 public:
  explicit ElasticPool(const char* name) : name_(name) {}

  void submit(std::function<void()> job) {
    std::unique_lock lk(mu_);
    queue_.push_back(std::move(job));
    // Every queued job needs an idle thread of its own: a woken thread counts as idle until it
    // runs, so comparing with the queue (not with zero) keeps two quick submits from sharing one.
    if (queue_.size() <= idle_) {
      cv_.notify_one();
      return;
    }
    lk.unlock();
    try {
      std::thread([this] { loop(); }).detach();
    } catch (const std::system_error&) {
      // No thread can be started now (out of resources): the job stays queued and the next
      // thread that finishes its work takes it, instead of the exception ending the process.
      cv_.notify_one();
    }
  }

 private:
  void loop() {
    pthread_setname_np(pthread_self(), name_);
    std::unique_lock lk(mu_);
    while (true) {
      if (queue_.empty()) {
        ++idle_;
        bool got = cv_.wait_for(lk, std::chrono::seconds(10), [&] { return !queue_.empty(); });
        --idle_;
        if (!got) return;
      }
      auto job = std::move(queue_.front());
      queue_.pop_front();
      lk.unlock();
      try {
        job();
      } catch (...) {
        // A task's failure must not end the process; its caller sees no answer.
      }
      lk.lock();
    }
  }

  const char* name_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  size_t idle_ = 0;
};

Runtime::Runtime()
    : workers_(new ElasticPool("zl-worker")), blocking_(new ElasticPool("zl-blocking")) {}

Runtime& Runtime::global() {
  static Runtime* rt = new Runtime();  // lives until the process ends
  return *rt;
}

void Runtime::spawn(std::function<void()> task) {
  workers_->submit(std::move(task));
}

void Runtime::run_blocking(std::function<void()> job) {
  blocking_->submit(std::move(job));
}

}  // namespace platform
