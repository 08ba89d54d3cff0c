/*
 * Checks the shell script that puts a downloaded executable in place of a running one, first as
 * exact text and then by a real run under sh. In the run a forked child plays the process to be
 * stopped and a small shell script plays the new release. Its effects are read from outside: the
 * signal that ended the child, the marker the release writes and the files left behind.
 */
#include "updater/script.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process.hpp"
#include "support/support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::wait_until;
using testing_support::write_text;

// TERM comes a second before KILL, so the process can end by itself, and the move waits for both.
// The script deletes itself before the rmdir because rmdir removes only an empty directory; the mv
// has already taken the download out.
TEST(UpdateScript, TheLinesInOrder) {
  EXPECT_EQ(updater::update_script(4242, "/opt/z/.zarvi-update-a/zarvi-launcher-update-4242",
                                   "/opt/z/zarvi-launcher", "/opt/z/.zarvi-update-a"),
            "#!/bin/sh\n"
            "sleep 1\n"
            "kill -TERM 4242 2>/dev/null\n"
            "sleep 1\n"
            "kill -KILL 4242 2>/dev/null\n"
            "sleep 1\n"
            "mv -f '/opt/z/.zarvi-update-a/zarvi-launcher-update-4242' '/opt/z/zarvi-launcher'\n"
            "chmod +x '/opt/z/zarvi-launcher'\n"
            "nohup '/opt/z/zarvi-launcher' >/dev/null 2>&1 &\n"
            "rm -- \"$0\"\n"
            "rmdir -- '/opt/z/.zarvi-update-a' 2>/dev/null\n");
}

TEST(UpdateScript, QuotesEveryPathAsOneLiteralWord) {
  EXPECT_EQ(updater::shell_quote("a b"), "'a b'");
  // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped quote
  // and opens again.
  EXPECT_EQ(updater::shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(updater::shell_quote("$HOME `id` \\n"), "'$HOME `id` \\n'");
  EXPECT_EQ(updater::shell_quote(""), "''");
}

// The script run for real on paths that a shell would otherwise take apart.
TEST(UpdateScript, ReplacesAndStartsAnExecutableWhosePathHoldsShellSyntax) {
  TempDir tmp;
  const fs::path base = tmp.path() / "Zarvi's $HOME `touch pwned` \"x\" ;dir";
  const fs::path priv = base / ".zarvi-update-Ab12Cd";
  fs::create_directories(priv);
  const fs::path exe = base / "zarvi launcher $(id) 'v'";
  const fs::path download = priv / "zarvi-launcher-update-1";
  write_text(exe, "old");
  // The new release writes a marker beside itself when it starts.
  write_text(download, "#!/bin/sh\nprintf started > \"$0.started\"\n");
  const fs::path script = priv / "zarvi-update-1.sh";

  // The script waits for this process and then signals it.
  pid_t waited = fork();
  ASSERT_GE(waited, 0);
  if (waited == 0) {
    // The child sleeps until a signal ends it. Exit code 3 would mean that pause returned, and
    // WIFSIGNALED below would then be false.
    pause();
    _exit(3);
  }
  write_text(script, updater::update_script(static_cast<uint32_t>(waited), download.string(),
                                            exe.string(), priv.string()));
  ASSERT_TRUE(platform::spawn_detached({"sh", script.string()}, true));

  int status = 0;
  ASSERT_TRUE(wait_until([&] { return waitpid(waited, &status, WNOHANG) == waited; }));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  fs::path marker = exe;
  marker += ".started";
  ASSERT_TRUE(wait_until([&] { return fs::exists(marker); }));
  EXPECT_EQ(read_text(marker), "started");
  EXPECT_EQ(read_text(exe), "#!/bin/sh\nprintf started > \"$0.started\"\n");
  EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The private directory goes in the script's last line, so its absence means the files can be
  // counted.
  ASSERT_TRUE(wait_until([&] { return !fs::exists(priv); }));
  EXPECT_FALSE(fs::exists(base / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  // Only the new executable and its marker are left.
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(base)) ++n;
  EXPECT_EQ(n, 2u);
}

}  // namespace
