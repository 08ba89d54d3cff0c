// The real dispatcher under load: thousands of parallel calls all answer with a bounded number
// of threads, also while a lock holder waits on a download, file work and a child; idle threads
// end afterwards; and a command that throws still answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "commands/dispatch.hpp"
#include "platform/child.hpp"
#include "platform/download_engine.hpp"
#include "platform/runtime.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

using testing_support::call;
using testing_support::FixtureServer;
using testing_support::RecordingApp;
using testing_support::runtime_thread_count;
using testing_support::TempDir;
using testing_support::wait_until;

namespace {

constexpr int kCalls = 3000;
// Threads the calls may add: the command pool and the blocking pool.
constexpr size_t kThreadBound = 100;

class DispatchLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = AppState::init_at(Paths(tmp_.path() / "ZarviLauncher"));
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
    base_ = runtime_thread_count();
  }

  // Sends kCalls calls of `name` at once; returns how many answered ok.
  void send_all(const std::string& name) {
    for (int i = 0; i < kCalls; ++i) {
      commands::Call c{name, "{}",
                       [this](bool ok, std::string) { (ok ? ok_ : failed_).fetch_add(1); }};
      ASSERT_TRUE(commands::dispatch_command(std::move(c), *state_, app_));
      if (i % 100 == 0) peak_ = std::max(peak_, runtime_thread_count());
    }
  }
  // Waits for every answer, noting the most threads seen meanwhile.
  bool all_answered() {
    return wait_until(
        [&] {
          peak_ = std::max(peak_, runtime_thread_count());
          return ok_ + failed_ == kCalls;
        },
        std::chrono::seconds(60));
  }

  TempDir tmp_;
  std::unique_ptr<AppState> state_;
  std::shared_ptr<RecordingApp> app_ = std::make_shared<RecordingApp>();
  std::atomic<int> ok_{0}, failed_{0};
  size_t peak_ = 0;
  size_t base_ = 0;  // threads before the calls
};

TEST_F(DispatchLoad, ThousandsOfCheapCallsAnswerWithBoundedThreads) {
  for (const char* name : {"list_accounts", "get_settings", "list_instances"}) {
    SCOPED_TRACE(name);
    ok_ = 0;
    failed_ = 0;
    peak_ = 0;
    send_all(name);
    ASSERT_TRUE(all_answered()) << ok_ + failed_ << " of " << kCalls;
    EXPECT_EQ(ok_, kCalls);
    EXPECT_LE(peak_ - base_, kThreadBound) << base_ << " before";
  }
}

TEST_F(DispatchLoad, NoDeadlockWhileTheLockHolderWaitsOnADownloadFilesAndAChild) {
  FixtureServer srv;
  auto file = srv.add_file("/slow.bin", std::string(20000, 'x'));
  srv.slow_body("/slow.bin", 2000, std::chrono::milliseconds(20));
  http::Client client;
  {
    // Every worker ends up waiting for this lock while its holder needs the engine, the
    // blocking pool and a child process to go on.
    auto store = state_->account_store->lock();
    send_all("list_accounts");
    send_all("list_instances");  // queued behind them
    platform::DownloadJob job{file.url, tmp_.path() / "slow.bin", {}, file.sha1, {}, {}, {}};
    ASSERT_TRUE(platform::download(client, job).ok());
    Status saved = store->save(*state_->paths);
    ASSERT_TRUE(saved.ok()) << saved.error().text();
    auto child = platform::blocking([] {
      return platform::run_captured(
          platform::SpawnSpec{"/bin/sh", {"-c", "echo child"}, {}, true, false});
    });
    ASSERT_TRUE(child.ok()) << child.error().text();
    EXPECT_EQ(child->out, "child\n");
    EXPECT_EQ(ok_ + failed_, 0);
  }
  ASSERT_TRUE(wait_until([&] { return ok_ + failed_ == 2 * kCalls; }, std::chrono::seconds(60)))
      << ok_ + failed_ << " of " << 2 * kCalls;
  EXPECT_EQ(ok_, 2 * kCalls);
  EXPECT_LE(peak_ - base_, kThreadBound) << base_ << " before";
}

TEST_F(DispatchLoad, IdleThreadsEnd) {
  const size_t before = runtime_thread_count();
  send_all("list_instances");
  ASSERT_TRUE(all_answered());
  EXPECT_TRUE(
      wait_until([&] { return runtime_thread_count() <= before + 2; }, std::chrono::seconds(30)))
      << runtime_thread_count() << " threads, " << before << " before";
}

// A window whose sign-in window cannot be opened by throwing.
class ThrowingApp : public RecordingApp {
 public:
  Status open_auth_popup(const std::string&, NavigationFilter) override {
    throw std::runtime_error("the sign-in window broke");
  }
};

TEST_F(DispatchLoad, ACommandThatThrowsStillAnswersWithItsText) {
  auto r = call(*state_, "auth_open_window", "{}", std::make_shared<ThrowingApp>(),
                std::chrono::seconds(20));
  ASSERT_TRUE(r.dispatched);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "the sign-in window broke");
  // The pool goes on serving.
  EXPECT_TRUE(call(*state_, "list_instances").ok);
}

}  // namespace
