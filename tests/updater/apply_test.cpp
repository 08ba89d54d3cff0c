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

struct ApplyFixture : ::testing::Test {
  TempDir tmp;
  FixtureServer srv;
  http::Client client;
  updater::Offers offers;
  RecordingApp app;
  fs::path dir = tmp.path() / "Zarvi Launcher";
  updater::ApplyTarget target;
  uint64_t max_bytes = updater::kMaxUpdateBytes;

  void SetUp() override {
    fs::create_directories(dir);
    target.exe = dir / "zarvi-launcher";
    write_text(target.exe, "old launcher");
    target.pid = 999999999;  // no such process
  }
  std::string offer(const std::string& path, std::optional<std::string> sha = {}) {
    std::string url = srv.url(path);
    offers.remember({url, std::move(sha)});
    return url;
  }
  Status apply(const std::string& url) {
    return updater::apply_update(app, client, url, offers, target, max_bytes);
  }
  // Nothing replaced, no private folder left behind.
  void expect_untouched() {
    EXPECT_EQ(read_text(target.exe), "old launcher");
    EXPECT_EQ(entries(dir), 1u);
  }
};

TEST_F(ApplyFixture, RefusesEveryAddressButTheLastOfferOverHttpsOrLoopback) {
  srv.add_file("/dl/new", standin_bytes());
  const std::string other = srv.url("/dl/new");
  auto r = apply(other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the address was not offered by the last update check");
  offer("/dl/elsewhere");
  r = apply(other);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the address was not offered by the last update check");

  // Judged on the parsed address: only a host that is itself the loopback one may be asked over
  // plain http, and never with user information in front of it, which hides the real host.
  const std::string port = std::to_string(srv.port());
  const std::string refused[] = {
      "http://zarvi.example/zarvi",
      "file:///bin/true",
      "ftp://127.0.0.1/x",
      "http://127.0.0.1:" + port + "@192.0.2.1/zarvi-launcher",
      "http://localhost:" + port + "@192.0.2.1/zarvi-launcher",
      "http://127.0.0.1.zarvi.example/zarvi-launcher",
      "http://127.0.0.2:" + port + "/dl/new",
      "https://updates@dl.zarvi.example/zarvi-launcher",
      "https://u:secret@dl.zarvi.example/zarvi-launcher",
      "http://127.0.0.1:" + port + "/dl/new" + std::string(1, '\0') + ".zarvi.example",
      "dl.zarvi.example/zarvi-launcher",
  };
  for (const std::string& url : refused) {
    offers.remember({url, {}});
    r = apply(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error().text(), "update: the download address must use https: " + url);
  }
  EXPECT_TRUE(srv.requests().empty());
  EXPECT_TRUE(app.events().empty());
  expect_untouched();

  // Loopback hosts themselves are asked (here a missing file, or no server on ::1).
  for (std::string host : {"127.0.0.1", "localhost", "LocalHost", "[::1]"}) {
    std::string url = "http://" + host + ":" + port + "/dl/missing";
    offers.remember({url, {}});
    r = apply(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http) << url << ": " << r.error().text();
    expect_untouched();
  }
}

TEST_F(ApplyFixture, EveryRedirectMustBeHttps) {
  srv.add_file("/dl/elf", standin_bytes());
  const std::string port = std::to_string(srv.port());
  srv.add_redirect("/dl/to-http", srv.url("/dl/elf"));
  srv.add_redirect("/dl/to-relative", "/dl/elf", 301);
  srv.add_redirect("/dl/to-userinfo", "https://u@127.0.0.1:" + port + "/dl/elf", 307);
  srv.add_redirect("/dl/twice", "/dl/to-http", 308);
  struct Case {
    std::string path;
    std::string refused;  // the address refused
  } cases[] = {
      {"/dl/to-http", srv.url("/dl/elf")},
      {"/dl/to-relative", srv.url("/dl/elf")},
      {"/dl/to-userinfo", "https://u@127.0.0.1:" + port + "/dl/elf"},
      {"/dl/twice", srv.url("/dl/to-http")},
  };
  for (const auto& c : cases) {
    auto r = apply(offer(c.path));
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().text(), "update: the download address must use https: " + c.refused)
        << c.path;
    expect_untouched();
  }
  EXPECT_EQ(srv.count("/dl/elf"), 0u);
  EXPECT_EQ(srv.count("/dl/to-http"), 1u);

  // An https redirect is followed: here it meets a server that speaks plain http.
  srv.add_redirect("/dl/to-https", "https://127.0.0.1:" + port + "/dl/elf");
  auto r = apply(offer("/dl/to-https"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text().rfind("http: error sending request for url (https://127.0.0.1:", 0),
            0u)
      << r.error().text();
  EXPECT_EQ(srv.count("/dl/elf"), 0u);
  expect_untouched();
}

TEST_F(ApplyFixture, EndlessAndLyingBodiesNeverPassTheCap) {
  max_bytes = 64 * 1024;
  const std::string elf = standin_bytes();
  srv.add_file("/dl/endless", elf);
  srv.endless_body("/dl/endless", /*with_length=*/false);
  srv.add_file("/dl/endless-length", elf);
  srv.endless_body("/dl/endless-length", /*with_length=*/true);
  const std::string cap = "): response body larger than 65536 bytes";
  for (const std::string path : {"/dl/endless", "/dl/endless-length"}) {
    auto r = apply(offer(path));
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().text(), "http: error reading response body for url (" + srv.url(path) + cap)
        << path;
    expect_untouched();
    for (const auto& e : app.events_named("update:progress"))
      EXPECT_LE(nlohmann::json::parse(e.payload)[1].get<uint64_t>(), max_bytes) << path;
  }
  // A body longer than it announced: only the announced bytes are taken.
  srv.add_file("/dl/longer", elf);
  srv.announce_length("/dl/longer", 1000);
  auto r = apply(offer("/dl/longer", sha256_hex(elf)));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the download does not match the release's sha256");
  EXPECT_EQ(app.events_named("update:progress").back().payload, R"(["download",1000,1000])");
  expect_untouched();
  // And one shorter than it announced is cut off.
  srv.add_file("/dl/shorter", elf.substr(0, 1000));
  srv.announce_length("/dl/shorter", elf.size());
  r = apply(offer("/dl/shorter"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text().rfind("http: error reading response body for url (", 0), 0u)
      << r.error().text();
  expect_untouched();
}

TEST_F(ApplyFixture, ProgressComesAtThePaceOfTheWholePercent) {
  // 4 MiB in 4,096 pieces: one event per whole percent at most, besides the first.
  std::string body(4 << 20, 'u');
  srv.add_file("/dl/pieces", body);
  srv.slow_body("/dl/pieces", 1024, std::chrono::milliseconds(0));
  auto r = apply(offer("/dl/pieces"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the download is not a Linux executable");
  auto ev = app.events_named("update:progress");
  ASSERT_GE(ev.size(), 2u);
  EXPECT_LE(ev.size(), 102u);
  EXPECT_EQ(ev.front().payload, R"(["download",0,0])");
  const std::string n = std::to_string(body.size());
  EXPECT_EQ(ev.back().payload, "[\"download\"," + n + "," + n + "]");
  for (size_t i = 2; i < ev.size(); ++i)
    EXPECT_LT(nlohmann::json::parse(ev[i - 1].payload)[1], nlohmann::json::parse(ev[i].payload)[1]);

  // Without a length: the length stays 0, and the last event has the whole count.
  const size_t before = ev.size();
  srv.add_file("/dl/no-length", body);
  srv.endless_body("/dl/no-length", /*with_length=*/false, body.size());
  r = apply(offer("/dl/no-length"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "update: the download is not a Linux executable");
  ev = app.events_named("update:progress");
  ASSERT_GE(ev.size(), before + 2);
  EXPECT_EQ(ev[before].payload, R"(["download",0,0])");
  EXPECT_EQ(ev.back().payload, "[\"download\"," + n + ",0]");
  for (size_t i = before; i < ev.size(); ++i) EXPECT_EQ(nlohmann::json::parse(ev[i].payload)[2], 0);
}

TEST_F(ApplyFixture, BadDownloadsFailAndLeaveNothing) {
  const std::string elf = standin_bytes();
  srv.add_file("/dl/cut", elf);
  srv.cut_body("/dl/cut", elf.size() / 2);
  srv.add_file("/dl/text", "#!/bin/sh\necho not a release\n");
  srv.add_file("/dl/elf", elf);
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
      // A redirect is judged like the offered address.
      {"/dl/to-file", {}, "update: the download address must use https: file:///bin/true"},
  };
  for (const auto& c : cases) {
    auto r = apply(offer(c.path, c.sha));
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().text().rfind(c.error_start, 0), 0u) << c.path << ": " << r.error().text();
    expect_untouched();
  }
  auto r = apply(offer("/dl/to-file"));
  EXPECT_EQ(r.error().kind(), LauncherError::Kind::Other);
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
