// Start-up of the real executable: when the launcher state cannot be built it ends with status
// 101 and says why on standard error, before any window exists; a second launcher on the same data
// directory ends with its message and writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "paths/data_lock.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit normally in time
  std::string err;
};

fs::path launcher() {
  const char* dir = std::getenv("ZARVI_TEST_BIN_DIR");
  return fs::path(dir ? dir : ".") / "zarvi-launcher";
}

// Runs the launcher with a data directory under `xdg` and no display, and collects stderr.
Outcome run_launcher(const fs::path& xdg) {
  std::vector<std::string> env = {"XDG_DATA_HOME=" + xdg.string(), "HOME=" + xdg.string(),
                                  "PATH=/usr/bin:/bin"};
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = launcher().string();
  char* argv[] = {exe.data(), nullptr};

  int pipe_fds[2];
  EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipe_fds[1]);
  Outcome out;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << exe << ": " << rc;
    ::close(pipe_fds[0]);
    return out;
  }
  // Read stderr to its end (the child closes it when it exits), with a deadline.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.err.append(buf, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  bool done = testing_support::wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                          std::chrono::seconds(30));
  if (!done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the launcher did not end";
    return out;
  }
  if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
  return out;
}

TEST(StartUp, AStateThatCannotBeBuiltEndsWithStatus101) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& root)> prepare;
  };
  const Row rows[] = {
      {"settings.json is a directory",
       [](const fs::path& root) { fs::create_directories(root / "settings.json"); }},
      {"accounts.json is a directory",
       [](const fs::path& root) { fs::create_directories(root / "accounts.json"); }},
      {"the data directory is a file",
       [](const fs::path& root) { write_text(root, "not a directory"); }},
      {"versions is a file", [](const fs::path& root) { write_text(root / "versions", "x"); }},
  };
  ASSERT_TRUE(fs::exists(launcher())) << launcher();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TempDir xdg;
    r.prepare(xdg.path() / "ZarviLauncher");
    Outcome o = run_launcher(xdg.path());
    EXPECT_EQ(o.status, 101) << o.err;
    EXPECT_NE(o.err.find("failed to initialize launcher state: Io("), std::string::npos) << o.err;
  }
}

// Every entry below `root`, relative, with its size for files.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    if (e.is_regular_file()) name += " " + std::to_string(e.file_size());
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A second launcher on the data directory `root` under `xdg`, which the first one holds, ends
// with its message and writes nothing.
void expect_second_launcher_kept_out(const fs::path& xdg, const fs::path& root) {
  const auto before = tree_of(root);
  Outcome o = run_launcher(xdg);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err,
            "Zarvi Launcher is already running with the data directory " + root.string() + "\n");
  EXPECT_EQ(tree_of(root), before);
}

TEST(StartUp, ASecondLauncherOnTheSameDataDirectoryEndsWithoutWriting) {
  TempDir xdg;
  const fs::path root = xdg.path() / "ZarviLauncher";
  // The first launcher's hold, as the running launcher has it.
  ASSERT_EQ(paths::lock_data_dir(root).state, paths::DataLock::State::Held);
  write_text(root / "settings.json", "{\"gc\":\"zgc\"}");
  expect_second_launcher_kept_out(xdg.path(), root);
}

// Whatever lies in the data directory (odd files where an older launcher kept its lock file, or
// that file deleted or replaced while the first launcher runs), a second launcher is kept out.
TEST(StartUp, NothingInTheDataDirectoryLetsASecondLauncherIn) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& root)> before;  // before the first launcher starts
    std::function<void(const fs::path& root)> after;   // while it runs
  };
  const fs::path lock = ".zarvi-launcher.lock";
  auto nothing = [](const fs::path&) {};
  auto remove_lock = [lock](const fs::path& root) { fs::remove_all(root / lock); };
  const Row rows[] = {
      {"a link to a file elsewhere",
       [lock](const fs::path& root) {
         write_text(root.parent_path() / "elsewhere", "x");
         fs::create_symlink(root.parent_path() / "elsewhere", root / lock);
       },
       nothing},
      {"a dangling link",
       [lock](const fs::path& root) { fs::create_symlink(root / "gone", root / lock); }, nothing},
      {"a folder", [lock](const fs::path& root) { fs::create_directories(root / lock); }, nothing},
      {"a FIFO",
       [lock](const fs::path& root) { ASSERT_EQ(::mkfifo((root / lock).c_str(), 0600), 0); },
       nothing},
      {"the lock file deleted", nothing, remove_lock},
      {"the lock file replaced", nothing,
       [lock, remove_lock](const fs::path& root) {
         remove_lock(root);
         write_text(root / lock, "");
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TempDir xdg;
    const fs::path root = xdg.path() / "ZarviLauncher";
    fs::create_directories(root);
    r.before(root);
    // The first launcher's hold, as the running launcher has it.
    ASSERT_EQ(paths::lock_data_dir(root).state, paths::DataLock::State::Held);
    r.after(root);
    expect_second_launcher_kept_out(xdg.path(), root);
  }
}

}  // namespace
