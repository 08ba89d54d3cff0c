// 3,000 parallel calls of each cheap command through the real dispatcher, against the same
// calls made one after another, in one run. Prints the time to the last answer, the most
// run-time threads seen, and the parallel/sequential ratio (goal: the 3,000 answer within 2 s).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "commands/dispatch.hpp"
#include "support/support.hpp"

using namespace testing_support;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Counter {
  std::mutex mu;
  std::condition_variable cv;
  int left = 0;
  void done() {
    std::lock_guard lk(mu);
    if (--left == 0) cv.notify_all();
  }
  void wait() {
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return left == 0; });
  }
};

void dispatch(const AppState& state, const std::shared_ptr<AppHandle>& app, const std::string& name,
              Counter& c) {
  commands::Call call{name, "{}", [&c](bool, std::string) { c.done(); }};
  commands::dispatch_command(std::move(call), state, app);
}

double seconds_since(SteadyClock::time_point t0) {
  return std::chrono::duration<double>(SteadyClock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 3000;
  TempDir dir;
  auto st = AppState::init_at(Paths(dir.path() / "ZarviLauncher"));
  if (!st) {
    std::fprintf(stderr, "state: %s\n", st.error().text().c_str());
    return 1;
  }
  auto app = std::make_shared<RecordingApp>();
  std::printf("%d calls each\n", calls);
  double worst = 0;
  for (const char* name : {"list_accounts", "get_settings", "list_instances"}) {
    // One after another: each call waits for its answer.
    auto t0 = SteadyClock::now();
    for (int i = 0; i < calls; ++i) {
      Counter one;
      one.left = 1;
      dispatch(*st, app, name, one);
      one.wait();
    }
    const double sequential = seconds_since(t0);
    // All at once.
    Counter all;
    all.left = calls;
    size_t peak = 0;
    t0 = SteadyClock::now();
    for (int i = 0; i < calls; ++i) {
      dispatch(*st, app, name, all);
      if (i % 100 == 0) peak = std::max(peak, runtime_thread_count());
    }
    all.wait();
    const double parallel = seconds_since(t0);
    peak = std::max(peak, runtime_thread_count());
    worst = std::max(worst, parallel);
    std::printf("  %-15s parallel %8.1f ms  sequential %8.1f ms  ratio %.2f  threads %zu\n", name,
                parallel * 1000, sequential * 1000, parallel / sequential, peak);
  }
  std::printf("slowest parallel run: %.2f s (goal: within 2 s)\n", worst);
  return 0;
}
