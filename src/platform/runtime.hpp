#pragma once
// The run time: every command is a task on an elastic pool of worker threads (no limit on tasks in
// flight, idle threads are reused), and file work goes to a separate blocking pool.
#include <functional>
#include <future>
#include <type_traits>

#include "core/result.hpp"

namespace platform {

class ElasticPool;

class Runtime {
 public:
  static Runtime& global();

  // Starts a task on a worker thread and returns at once.
  void spawn(std::function<void()> task);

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
};

// Shorthand for Runtime::global().blocking(job).
template <class F>
auto blocking(F&& job) {
  return Runtime::global().blocking(std::forward<F>(job));
}

}  // namespace platform
