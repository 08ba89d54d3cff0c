/*
 * Runs `apply_update` against a local server and a fake launcher in a temporary folder, from the
 * address check to the start of the new executable. A test first remembers an address in `offers`,
 * because just the latest one is accepted, and then calls `apply`. The refusals compare the error
 * text and mostly check that the folder still holds nothing but the old file. In the success case
 * the work goes on after the call returns, in a script that ends the given process, swaps the file
 * and starts it, so that test polls for the results.
 */
#include "updater/apply.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::RecordingApp;
using testing_support::sha256_hex;
using testing_support::TempDir;
using testing_support::wait_until;
using testing_support::write_text;

// The bytes of a real executable from the test build, found through the environment variable or
// else under the current directory. Once started, it leaves a ".started" file beside itself, which
// the last test waits for.
std::string standin_bytes() {
  const char* bin = std::getenv("ZARVI_TEST_BIN_DIR");
  return read_text(fs::path(bin ? bin : ".") / "tests" / "zarvi-update-standin");
}

// Counts hidden entries as well, so a leftover private folder, whose name starts with a dot, shows
// up.
size_t entries(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// `dir` is built from `tmp` and has to follow it in the declaration order. The space in its name
// matters: an unquoted path in the script would split into two words.
struct ApplyFixture : ::testing::Test {
  TempDir tmp;
  FixtureServer srv;
  http::Client client;
  updater::Offers offers;
  RecordingApp app;
  fs::path dir = tmp.path() / "Zarvi Launcher";
  updater::ApplyTarget target;

  void SetUp() override {
    fs::create_directories(dir);
    target.exe = dir / "zarvi-launcher";
    write_text(target.exe, "old launcher");
    // Far above the largest process id Linux hands out, so the tests that expect a refusal cannot
    // touch a real process.
    target.pid = 999999999;  // no such process
  }
  // Makes this address the current offer in place of the one before, so it has to be the last
  // offer made before `apply`.
  std::string offer(const std::string& path, std::optional<std::string> sha = {}) {
    std::string url = srv.url(path);
    offers.remember({url, std::move(sha)});
    return url;
  }
  Status apply(const std::string& url) {
    return updater::apply_update(app, client, url, offers, target);
  }
  // Nothing replaced, no private folder left behind.
  void expect_untouched() {
    EXPECT_EQ(read_text(target.exe), "old launcher");
    // The one entry is the old launcher.
    EXPECT_EQ(entries(dir), 1u);
  }
};

// The offer is compared first and the scheme second, which is why the two halves expect different
// messages.
TEST_F(ApplyFixture, RefusesEveryAddressButTheLastOfferOverHttpsOrLoopback) {
  srv.add_file("/dl/new", standin_bytes());
  // This address is on loopback and has a file behind it, so the refusal can come from nothing but
  // the offer: first there is none, then it names another path.
  const std::string other = srv.url("/dl/new");
  auto r = apply(other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the address was not offered by the last update check");
  offer("/dl/elsewhere");
  r = apply(other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the address was not offered by the last update check");

  // Each address is remembered first to get past the offer check. The ftp one shows that a
  // loopback host does not excuse every scheme.
  for (std::string url : {"http://zarvi.example/zarvi", "file:///bin/true", "ftp://127.0.0.1/x"}) {
    offers.remember({url, {}});
    r = apply(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error().text(), "update: the download address must use https: " + url);
  }
  EXPECT_TRUE(app.events().empty());
  expect_untouched();
}

TEST_F(ApplyFixture, BadDownloadsFailAndLeaveNothing) {
  const std::string elf = standin_bytes();
  srv.add_file("/dl/cut", elf);
  // The response starts well and breaks off halfway, so the error arises while the body is read,
  // not from the status.
  srv.cut_body("/dl/cut", elf.size() / 2);
  srv.add_file("/dl/text", "#!/bin/sh\necho not a release\n");
  srv.add_file("/dl/elf", elf);
  // An offered address may redirect, but not to a local file; the attempt ends as an http error.
  srv.add_redirect("/dl/to-file", "file:///bin/true");
  struct Case {
    std::string path;
    std::optional<std::string> sha;
    std::string error_start;
  };
  const std::vector<Case> cases = {
      {"/dl/missing", {}, "http: HTTP status client error (404 Not Found) for url ("},
      {"/dl/cut", {}, "http: error reading response body for url ("},
      {"/dl/text", {}, "update: the download is not a Linux executable"},
      {"/dl/elf", std::string(64, '0'), "update: the download does not match the release's sha256"},
      {"/dl/to-file", {}, "http: "},
  };
  for (const auto& c : cases) {
    auto r = apply(offer(c.path, c.sha));
    ASSERT_FALSE(r) << c.path;
    // `rfind` with position 0 can match at the very start alone, which makes this a prefix test.
    // The rest of the message varies with the server's address.
    EXPECT_EQ(r.error().text().rfind(c.error_start, 0), 0u) << c.path << ": " << r.error().text();
    expect_untouched();
  }
  auto r = apply(offer("/dl/to-file"));
  EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http);
  // One request from the table and one from the call above, so a failed redirect is not tried
  // again.
  EXPECT_EQ(srv.count("/dl/to-file"), 2u);
}

TEST_F(ApplyFixture, AFolderThatTakesNoFilesIsRefusedFirst) {
  srv.add_file("/dl/elf", standin_bytes());
  const std::string url = offer("/dl/elf");
  // procfs lets nobody create files there, root included, so this half works under any account.
  target.exe = "/proc/self/zarvi-launcher";
  auto r = apply(url);
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error().text().rfind("update: the launcher's folder is not writable: /proc/self (", 0), 0u)
      << r.error().text();
  // The folder is tested before anything is downloaded.
  EXPECT_EQ(srv.count("/dl/elf"), 0u);
  if (geteuid() != 0) {
    target.exe = dir / "zarvi-launcher";
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    r = apply(url);
    // Permissions come back before the assertions, since a failing ASSERT would skip this line.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text().rfind("update: the launcher's folder is not writable: ", 0), 0u);
    expect_untouched();
  }
}

TEST_F(ApplyFixture, ReplacesTheExecutableAndStartsIt) {
  const std::string elf = standin_bytes();
  ASSERT_EQ(elf.substr(0, 4),
            "\x7f"
            "ELF");
  srv.add_file("/dl/elf", elf);
  // A third of the size plus one splits the body into three pieces at most: 10 bytes would go as
  // 4, 4 and 2. The pauses between them let progress be reported in steps.
  srv.slow_body("/dl/elf", elf.size() / 3 + 1, std::chrono::milliseconds(5));
  // The script ends the process it waits for.
  pid_t waited = fork();
  ASSERT_GE(waited, 0);
  // The child does nothing but wait for a signal. `_exit` keeps it from running the test program's
  // exit handlers or flushing its copied buffers.
  if (waited == 0) {
    pause();
    _exit(3);
  }
  target.pid = static_cast<uint32_t>(waited);
  auto r = apply(offer("/dl/elf", sha256_hex(elf)));
  ASSERT_TRUE(r) << r.error().text();

  // The first event comes before the request; then one per chunk, up to the whole length.
  auto ev = app.events_named("update:progress");
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev.front().payload, R"(["download",0,0])");
  const std::string n = std::to_string(elf.size());
  EXPECT_EQ(ev.back().payload, "[\"download\"," + n + "," + n + "]");
  for (size_t i = 1; i < ev.size(); ++i) {
    auto p = nlohmann::json::parse(ev[i].payload);
    EXPECT_EQ(p[2], elf.size());
    // Starting at 1 compares the first chunk with the opening event's 0, so every chunk has to add
    // bytes.
    EXPECT_LT(nlohmann::json::parse(ev[i - 1].payload)[1], p[1]);
  }
  // The private folder holds the download and the script, owner only.
  std::vector<fs::path> priv;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".zarvi-update-", 0) == 0) priv.push_back(e.path());
  ASSERT_EQ(priv.size(), 1u);
  EXPECT_EQ(fs::status(priv[0]).permissions() & fs::perms::all, fs::perms::owner_all);

  int status = 0;
  // The process is a child of this test and remains as a zombie until it is collected here; until
  // then its id still counts as existing, and a script waiting for it to vanish could not go on.
  ASSERT_TRUE(wait_until([&] { return waitpid(waited, &status, WNOHANG) == waited; }));
  fs::path marker = target.exe;
  // `+=` extends the file name, where `/=` would add a path component.
  marker += ".started";
  ASSERT_TRUE(wait_until([&] { return fs::exists(marker); }));
  EXPECT_EQ(read_text(marker), target.exe.string());
  EXPECT_EQ(read_text(target.exe), elf);
  EXPECT_NE(fs::status(target.exe).permissions() & fs::perms::owner_exec, fs::perms::none);
  ASSERT_TRUE(wait_until([&] { return !fs::exists(priv[0]); }));
  // The new executable and its marker are what remains.
  EXPECT_EQ(entries(dir), 2u);
}

}  // namespace
