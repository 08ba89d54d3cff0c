// The environment children get, what a time limit ends, and how much of a child's output is kept.
#include "platform/child.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/support.hpp"

namespace {

std::string child_env() {
  platform::SpawnSpec spec;
  spec.program = "env";
  auto run = platform::run_captured(spec);
  EXPECT_TRUE(run.ok());
  return run ? run->out : std::string();
}

TEST(OwnEnvironment, StaysWithTheLauncherUnlessTheUserSetIt) {
  struct Case {
    const char* name;
    const char* user_value;  // set before the launcher's own value, or nullptr
    const char* seen_here;   // the launcher's value afterwards
    bool child_sees;
  };
  const Case cases[] = {
      {"ZARVI_OWN_UNSET", nullptr, "1", false},
      {"ZARVI_OWN_BY_USER", "4", "4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsetenv(c.name);
    if (c.user_value) setenv(c.name, c.user_value, 1);
    platform::set_own_environment(c.name, "1");
    ASSERT_NE(std::getenv(c.name), nullptr);
    EXPECT_STREQ(std::getenv(c.name), c.seen_here);
    const std::string line = std::string(c.name) + "=" + c.seen_here + "\n";
    EXPECT_EQ(child_env().find(line) != std::string::npos, c.child_sees);
  }
  // Everything else still reaches the child.
  setenv("ZARVI_OWN_OTHER", "x", 1);
  EXPECT_NE(child_env().find("ZARVI_OWN_OTHER=x\n"), std::string::npos);
}

// Gone, or a zombie that nobody has reaped yet: either way it runs no more.
bool still_runs(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  if (text.empty()) return false;
  auto close = text.rfind(')');
  return close == std::string::npos || text.compare(close + 2, 1, "Z") != 0;
}

using namespace std::chrono_literals;

// The two runners with a time limit: true when the run ended at its limit.
struct Runner {
  const char* name;
  std::function<bool(const platform::SpawnSpec&)> timed_out;
};
const Runner kRunners[] = {
    {"run_captured",
     [](const platform::SpawnSpec& spec) { return !platform::run_captured(spec, 300ms).ok(); }},
    {"run_with_limit",
     [](const platform::SpawnSpec& spec) {
       auto run = platform::run_with_limit(spec, 300ms);
       return run.ok() && run->timed_out;
     }},
};

TEST(TimeLimit, EndsWhatTheChildStarted) {
  for (const Runner& c : kRunners) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const auto pid_file = dir.path() / "grandchild";
    // A pipeline's shell: it waits on a grandchild that holds the output pipes.
    platform::SpawnSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", "sleep 30 & echo $! > \"$0\"; wait", pid_file};
    EXPECT_TRUE(c.timed_out(spec));
    std::string pid;
    std::ifstream(pid_file) >> pid;
    ASSERT_FALSE(pid.empty());
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (still_runs(pid) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(still_runs(pid)) << "the grandchild " << pid << " outlived the limit";
  }
}

TEST(TimeLimit, EndsAChildThatLeftItsGroup) {
  for (const Runner& c : kRunners) {
    SCOPED_TRACE(c.name);
    // It joins the group of the test, so that its own group is empty.
    platform::SpawnSpec spec;
    spec.program = "python3";
    spec.args = {"-c", "import os, time; os.setpgid(0, os.getpgid(os.getppid())); time.sleep(30)"};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.timed_out(spec));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  }
}

platform::SpawnSpec shell(const std::string& script) {
  platform::SpawnSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", script};
  spec.stdin_null = true;
  return spec;
}

TEST(CapturedOutput, KeepsTheFirstMebibyteOfEachStreamAndDrainsTheRest) {
  // 3 MiB on standard output and 2 MiB on standard error, then an exit status of its own: the
  // child is never held up by what is dropped.
  auto run = platform::run_captured(
      shell("head -c 3145728 /dev/zero | tr '\\0' o; head -c 2097152 /dev/zero | tr '\\0' e >&2; "
            "exit 7"),
      std::chrono::seconds(60));
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->out, std::string(platform::kMaxCaptured, 'o'));
  EXPECT_EQ(run->err, std::string(platform::kMaxCaptured, 'e'));
  EXPECT_TRUE(WIFEXITED(run->wait_status));
  EXPECT_EQ(WEXITSTATUS(run->wait_status), 7);
  // Less than the limit is kept whole.
  auto small = platform::run_captured(shell("printf 'a\\nb'"));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->out, "a\nb");
}

}  // namespace
