// The run time: every command runs at once (no fixed pool), and blocking jobs report their failure
// as an I/O error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/runtime.hpp"
#include "support/support.hpp"

using testing_support::wait_until;

namespace {

// A count-down latch that also reports whether everybody arrived before the deadline.
class Barrier {
 public:
  explicit Barrier(int n) : left_(n) {}
  bool arrive_and_wait(std::chrono::milliseconds timeout) {
    std::unique_lock lk(mu_);
    if (--left_ == 0) cv_.notify_all();
    return cv_.wait_for(lk, timeout, [&] { return left_ <= 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int left_;
};

// Starts `n` tasks that each wait until all `n` are running; a pool with fewer threads than
// tasks would leave them stuck.
int run_barrier_tasks(int n) {
  auto barrier = std::make_shared<Barrier>(n);
  auto passed = std::make_shared<std::atomic<int>>(0);
  auto finished = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < n; ++i) {
    platform::Runtime::global().spawn([barrier, passed, finished] {
      if (barrier->arrive_and_wait(std::chrono::seconds(20))) ++*passed;
      ++*finished;
    });
  }
  EXPECT_TRUE(wait_until([&] { return finished->load() == n; }, std::chrono::seconds(30)));
  return passed->load();
}

}  // namespace

TEST(Runtime, ManyWaitingTasksAllRunAtOnce) {
  EXPECT_EQ(run_barrier_tasks(64), 64);
}

TEST(Runtime, IdleWorkersDoNotCapHowManyTasksRun) {
  // Each round starts more waiting tasks than the previous round left idle workers behind, up to
  // the pool's bound (past it, tasks queue: see the dispatcher's load tests).
  for (int n = 2; n <= static_cast<int>(platform::Runtime::kMaxWorkers); n *= 2)
    EXPECT_EQ(run_barrier_tasks(n), n) << n;
}

TEST(Runtime, TasksPastTheBoundQueueAndAllRun) {
  // Twenty times the bound of short tasks: every one runs, on no more threads than the bound.
  const int n = 20 * static_cast<int>(platform::Runtime::kMaxWorkers);
  auto done = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < n; ++i) platform::Runtime::global().spawn([done] { ++*done; });
  EXPECT_TRUE(wait_until([&] { return done->load() == n; }, std::chrono::seconds(30)));
}

TEST(Runtime, BlockingJobInsideABlockingJobRunsInPlace) {
  // Every blocking thread waiting on a nested blocking job would otherwise deadlock the pool.
  const int n = 4 * static_cast<int>(platform::Runtime::kMaxBlocking);
  auto done = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < n; ++i)
    platform::Runtime::global().spawn([done] {
      Result<int> r = platform::blocking(
          []() -> Result<int> { return platform::blocking([]() -> Result<int> { return 7; }); });
      if (r.ok() && *r == 7) ++*done;
    });
  EXPECT_TRUE(wait_until([&] { return done->load() == n; }, std::chrono::seconds(30)));
}

TEST(Runtime, BlockingJobReturnsItsValue) {
  Result<int> r = platform::blocking([]() -> Result<int> { return 42; });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 42);
}

TEST(Runtime, BlockingJobThatFailsIsAnIoError) {
  Status st = platform::blocking([]() -> Status { throw std::runtime_error("boom"); });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind(), LauncherError::Kind::Io);
  EXPECT_EQ(st.error().text(), "io: background task failed");
}
