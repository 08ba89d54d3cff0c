#pragma once
// The run time: every command is a task on a bounded pool of worker threads (no limit on tasks in
// flight: past the bound they queue; idle threads are reused and end after a while), file work
// goes to a separate bounded blocking pool, and tasks that live as long as a child process (its
// output readers and exit watcher) run on threads of their own.
#include <cstddef>
#include <functional>
#include <future>
#include <type_traits>

#include "core/result.hpp"

namespace platform {

class ElasticPool;

class Runtime {
 public:
  static Runtime& global();

  // Queues a task for a worker thread and returns at once.
  void spawn(std::function<void()> task);
  // Starts a task that lasts as long as a child process (it reads its output or waits for its
  // end) on a thread of its own, so that it never takes a place of the command pool.
  void spawn_companion(std::function<void()> task);

  static constexpr size_t kMaxWorkers = 64;
  static constexpr size_t kMaxBlocking = 16;

  // Runs `job` on the blocking pool and waits for it. A job that throws gives the I/O error
  // "background task failed".
  template <class F>
  auto blocking(F&& job) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    std::packaged_task<R()> task(std::forward<F>(job));
    auto fut = task.get_future();
    run_blocking([&task] { task(); });
    try {
      return fut.get();
    } catch (...) {
      return LauncherError::io_other("background task failed");
    }
  }

 private:
  Runtime();
  void run_blocking(std::function<void()> job);
  ElasticPool* workers_;
  ElasticPool* blocking_;
  ElasticPool* companions_;
};

// Shorthand for Runtime::global().blocking(job).
template <class F>
auto blocking(F&& job) {
  return Runtime::global().blocking(std::forward<F>(job));
}

}  // namespace platform
