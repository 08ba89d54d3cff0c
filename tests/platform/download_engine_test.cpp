#include "platform/download_engine.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "config/version.hpp"
#include "core/sha1.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

using platform::DownloadJob;
using platform::DownloadSet;
using platform::Reuse;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::wait_until;
using testing_support::write_text;
namespace fs = std::filesystem;

namespace {

std::string bytes(std::size_t n, int seed = 0) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + i / 97) & 0xff);
  return s;
}

DownloadJob job_for(const FixtureServer::File& f, fs::path target) {
  return DownloadJob{f.url, std::move(target), f.size, f.sha1, Reuse::None, {}, {}};
}

// Regular files under `dir`, relative names.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(PartPath, ReplacesTheLastExtension) {
  struct Case {
    std::string target, part;
  } cases[] = {
      {"/v/1.20.1/1.20.1.jar", "/v/1.20.1/1.20.1.part"},
      {"/l/lwjgl-3.3.1.jar", "/l/lwjgl-3.3.1.part"},
      {"/i/17.json", "/i/17.part"},
      {"/o/3f/3f2a9c", "/o/3f/3f2a9c.part"},
      {"/a.tar.gz", "/a.tar.part"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::part_path(c.target).string(), c.part);
}

TEST(DownloadEngine, FetchesIntoPlaceCreatingTheDirectory) {
  TempDir dir;
  FixtureServer srv;
  auto f = srv.add_file("/lib/a.jar", bytes(300000));
  auto empty = srv.add_file("/empty", "");
  http::Client client(http::ClientOptions{config::kUserAgent});
  fs::path target = dir.path() / "libraries" / "x" / "a.jar";
  auto job = job_for(f, target);
  job.headers = {{"X-Extra", "1"}};
  ASSERT_TRUE(platform::download(client, job));
  EXPECT_EQ(read_text(target), bytes(300000));
  // Big enough for the file side to fall behind the network and pause the transfer.
  auto big = srv.add_file("/big.jar", bytes(24 << 20, 9));
  ASSERT_TRUE(platform::download(client, job_for(big, dir.path() / "big.jar")));
  EXPECT_EQ(sha1_file_hex(dir.path() / "big.jar").value(), big.sha1);
  fs::remove(dir.path() / "big.jar");
  ASSERT_TRUE(platform::download(client, job_for(empty, dir.path() / "e" / "empty")));
  // Redirects are followed.
  srv.add_redirect("/moved", "/lib/a.jar", 301);
  auto moved = job_for(f, dir.path() / "moved.jar");
  moved.url = srv.url("/moved");
  ASSERT_TRUE(platform::download(client, moved));
  EXPECT_EQ(read_text(dir.path() / "moved.jar"), bytes(300000));
  fs::remove(dir.path() / "moved.jar");
  EXPECT_EQ(fs::file_size(dir.path() / "e" / "empty"), 0u);
  // No digest: moved into place unchecked.
  auto unchecked = job_for(f, dir.path() / "u.jar");
  unchecked.sha1.reset();
  ASSERT_TRUE(platform::download(client, unchecked));
  EXPECT_EQ(files_in(dir.path()),
            (std::vector<std::string>{"e/empty", "libraries/x/a.jar", "u.jar"}));
  auto log = srv.requests();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].header("User-Agent"), config::kUserAgent);
  EXPECT_EQ(log[0].header("X-Extra"), "1");
}

TEST(DownloadEngine, FailuresLeaveNoPartFileAndKeepTheOldTarget) {
  TempDir dir;
  FixtureServer srv;
  auto good = srv.add_file("/good", bytes(200000, 1));
  auto missing = srv.add_file("/missing", "gone");
  srv.set_status("/missing", 404);
  auto broken = srv.add_file("/broken", "oops");
  srv.set_status("/broken", 500);
  srv.add_redirect("/to-file", "file:///etc/hostname");
  auto cut = srv.add_file("/cut", bytes(200000, 2));
  srv.cut_body("/cut", 70000);
  std::string refused_url;
  {
    FixtureServer closed;
    refused_url = closed.url("/x");
  }
  struct Case {
    std::string name;
    DownloadJob job;
    std::string error_prefix;
  } cases[] = {
      {"404", job_for(missing, {}),
       "http: HTTP status client error (404 Not Found) for url (" + missing.url + ")"},
      {"500", job_for(broken, {}),
       "http: HTTP status server error (500 Internal Server Error) for url (" + broken.url + ")"},
      {"mismatch", job_for(good, {}), "hash mismatch for "},
      {"cut", job_for(cut, {}), "http: error reading response body for url (" + cut.url + "): "},
      {"refused", DownloadJob{refused_url, {}, {}, {}, Reuse::None, {}, {}},
       "http: error sending request for url (" + refused_url + "): "},
      {"file-redirect", DownloadJob{srv.url("/to-file"), {}, {}, {}, Reuse::None, {}, {}},
       "http: error sending request for url (" + srv.url("/to-file") + "): "},
  };
  cases[2].job.sha1 = sha1_hex("something else");
  http::Client client;
  for (auto& c : cases) {
    fs::path target = dir.path() / c.name / "file.jar";
    write_text(target, "old");
    c.job.target = target;
    auto st = platform::download(client, c.job);
    ASSERT_FALSE(st) << c.name;
    std::string want = c.error_prefix;
    if (c.name == "mismatch") want += target.string();
    EXPECT_TRUE(st.error().text().starts_with(want)) << c.name << ": " << st.error().text();
    EXPECT_EQ(read_text(target), "old") << c.name;
    EXPECT_EQ(files_in(dir.path() / c.name), std::vector<std::string>{"file.jar"}) << c.name;
  }
  EXPECT_EQ(cases[2].job.target.string(), (dir.path() / "mismatch" / "file.jar").string());
}

TEST(DownloadEngine, ReuseRules) {
  TempDir dir;
  FixtureServer srv;
  std::string body = bytes(5000, 3);
  auto f = srv.add_file("/f", body);
  http::Client client;
  struct Case {
    std::string name;
    Reuse reuse;
    std::string existing;  // empty: no file
    std::string sha1;
    bool fetched;
    bool ok;
  } cases[] = {
      {"size-kept-even-if-corrupt", Reuse::SizeOrSha1, std::string(5000, 'x'), f.sha1, false, true},
      {"size-differs-digest-matches", Reuse::SizeOrSha1, body, f.sha1, false, true},
      {"size-differs", Reuse::SizeOrSha1, "short", f.sha1, true, true},
      {"digest-matches", Reuse::Sha1, body, f.sha1, false, true},
      {"digest-differs", Reuse::Sha1, std::string(5000, 'x'), f.sha1, true, true},
      {"absent", Reuse::Sha1, "", f.sha1, true, true},
      {"none-always-fetches", Reuse::None, body, f.sha1, true, true},
      // Upper case never matches: the good file is fetched again and then refused.
      {"upper-case", Reuse::Sha1, body, "", true, false},
  };
  for (auto& c : cases) {
    if (c.sha1.empty())
      std::transform(f.sha1.begin(), f.sha1.end(), std::back_inserter(c.sha1), ::toupper);
    fs::path target = dir.path() / c.name / "x.bin";
    std::size_t size = c.name == "size-differs-digest-matches" ? 1 : 5000;
    if (!c.existing.empty()) write_text(target, c.existing);
    std::size_t before = srv.count("/f");
    DownloadSet set(client);
    set.add(DownloadJob{f.url, target, size, c.sha1, c.reuse, {}, {}});
    auto r = set.next();
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status.ok(), c.ok) << c.name;
    EXPECT_EQ(r->fetched, c.fetched) << c.name;
    EXPECT_EQ(srv.count("/f") - before, c.fetched ? 1u : 0u) << c.name;
    EXPECT_FALSE(set.next()) << c.name;
    std::string want = !c.ok || !c.fetched ? c.existing : body;
    EXPECT_EQ(read_text(target), want) << c.name;
  }
}

TEST(DownloadEngine, PeakConcurrencyStaysWithinTheLimit) {
  TempDir dir;
  FixtureServer srv;
  srv.set_delay(std::chrono::milliseconds(10));
  std::vector<FixtureServer::File> files;
  for (int i = 0; i < 40; ++i)
    files.push_back(srv.add_file("/c/" + std::to_string(i), bytes(1000 + i * 100, i)));
  http::Client client;
  for (std::size_t limit : {1u, 4u}) {
    srv.clear_log();
    std::size_t next = 0, done_calls = 0;
    auto st = platform::download_all(
        client, limit,
        [&]() -> std::optional<DownloadJob> {
          if (next == files.size()) return std::nullopt;
          auto& f = files[next];
          return job_for(f, dir.path() / std::to_string(limit) / std::to_string(next++));
        },
        [&](std::size_t done) { EXPECT_EQ(done, ++done_calls); });
    ASSERT_TRUE(st) << st.error().text();
    EXPECT_EQ(done_calls, files.size());
    EXPECT_EQ(srv.requests().size(), files.size());
    EXPECT_LE(srv.peak_concurrency("/c/"), limit);
    if (limit > 1) {
      EXPECT_GE(srv.peak_concurrency("/c/"), 2u);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(sha1_file_hex(dir.path() / "4" / std::to_string(i)).value(), files[i].sha1);
}

TEST(DownloadEngine, OneTransferPerTarget) {
  TempDir dir;
  FixtureServer srv;
  auto f = srv.add_file("/shared", bytes(50000, 5));
  srv.slow_body("/shared", 5000, std::chrono::milliseconds(15));
  http::Client client;
  fs::path target = dir.path() / "objects" / "ab" / "shared";
  auto started = platform::DownloadEngine::global().transfers_started();

  // Two sets: the second job arrives while the first transfer runs and waits for it.
  DownloadSet a(client, 4), b(client, 4);
  a.add(job_for(f, target));
  ASSERT_TRUE(wait_until([&] { return srv.count("/shared") == 1; }));
  b.add(job_for(f, target));
  b.add(job_for(f, target));  // twice in one set, too
  auto ra = a.next();
  ASSERT_TRUE(ra && ra->status);
  for (int i = 0; i < 2; ++i) {
    auto rb = b.next();
    ASSERT_TRUE(rb && rb->status);
  }
  EXPECT_FALSE(b.next());
  EXPECT_EQ(srv.count("/shared"), 1u);
  EXPECT_EQ(platform::DownloadEngine::global().transfers_started() - started, 1u);
  EXPECT_EQ(sha1_file_hex(target).value(), f.sha1);

  // The set that started a transfer is cancelled; the one waiting for it still gets the file.
  fs::remove(target);
  DownloadSet c(client, 1);
  auto d = std::make_unique<DownloadSet>(client, 1);
  d->add(job_for(f, target));
  ASSERT_TRUE(wait_until([&] { return srv.count("/shared") == 2; }));
  c.add(job_for(f, target));
  d.reset();
  auto rc = c.next();
  ASSERT_TRUE(rc && rc->status) << (rc ? rc->status.error().text() : "none");
  EXPECT_EQ(srv.count("/shared"), 2u);
  EXPECT_EQ(sha1_file_hex(target).value(), f.sha1);
}

TEST(DownloadEngine, TargetsSharingAPartFileTakeTurns) {
  TempDir dir;
  FixtureServer srv;
  auto jar = srv.add_file("/1.20.1.jar", bytes(40000, 6));
  auto json = srv.add_file("/1.20.1.json", "{}");
  srv.slow_body("/1.20.1.jar", 10000, std::chrono::milliseconds(5));
  http::Client client;
  DownloadSet set(client);
  set.add(job_for(jar, dir.path() / "1.20.1.jar"));
  set.add(job_for(json, dir.path() / "1.20.1.json"));
  for (int i = 0; i < 2; ++i) {
    auto r = set.next();
    ASSERT_TRUE(r && r->status) << (r ? r->status.error().text() : "none");
  }
  EXPECT_EQ(read_text(dir.path() / "1.20.1.jar"), bytes(40000, 6));
  EXPECT_EQ(read_text(dir.path() / "1.20.1.json"), "{}");
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"1.20.1.jar", "1.20.1.json"}));
}

TEST(DownloadEngine, TargetsSharingAPartFileAreNeverLost) {
  // Both slow, in one set and in sets of their own: each target gets its own transfer.
  for (bool one_set : {true, false}) {
    SCOPED_TRACE(one_set ? "one set" : "two sets");
    TempDir dir;
    FixtureServer srv;
    auto jar = srv.add_file("/col-1.0.jar", bytes(30000, 1));
    auto zip = srv.add_file("/col-1.0.zip", bytes(30000, 2));
    srv.slow_body("/col-1.0.jar", 10000, std::chrono::milliseconds(5));
    srv.slow_body("/col-1.0.zip", 10000, std::chrono::milliseconds(5));
    http::Client client;
    if (one_set) {
      DownloadSet set(client);
      set.add(job_for(jar, dir.path() / "col-1.0.jar"));
      set.add(job_for(zip, dir.path() / "col-1.0.zip"));
      for (int i = 0; i < 2; ++i) {
        auto r = set.next();
        ASSERT_TRUE(r && r->status) << (r ? r->status.error().text() : "none");
      }
    } else {
      Status a, b;
      std::thread t(
          [&] { a = platform::download(client, job_for(jar, dir.path() / "col-1.0.jar")); });
      b = platform::download(client, job_for(zip, dir.path() / "col-1.0.zip"));
      t.join();
      ASSERT_TRUE(a.ok()) << a.error().text();
      ASSERT_TRUE(b.ok()) << b.error().text();
    }
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"col-1.0.jar", "col-1.0.zip"}));
    EXPECT_EQ(read_text(dir.path() / "col-1.0.jar"), bytes(30000, 1));
    EXPECT_EQ(read_text(dir.path() / "col-1.0.zip"), bytes(30000, 2));
    EXPECT_EQ(srv.count("/col-1.0.jar"), 1u);
    EXPECT_EQ(srv.count("/col-1.0.zip"), 1u);
  }
}

TEST(DownloadEngine, APartNameThatIsATargetOrAFileThereIsNumbered) {
  // x.part is its own part name and x.jar's; x.1.part is a file of the folder already.
  for (bool part_first : {true, false}) {
    SCOPED_TRACE(part_first ? "x.part first" : "x.jar first");
    TempDir dir;
    FixtureServer srv;
    auto part = srv.add_file("/x.part", bytes(30000, 3));
    auto jar = srv.add_file("/x.jar", bytes(30000, 4));
    srv.slow_body("/x.part", 10000, std::chrono::milliseconds(5));
    srv.slow_body("/x.jar", 10000, std::chrono::milliseconds(5));
    write_text(dir.path() / "x.1.part", "kept");
    http::Client client;
    DownloadSet set(client);
    std::vector<DownloadJob> jobs = {job_for(part, dir.path() / "x.part"),
                                     job_for(jar, dir.path() / "x.jar")};
    if (!part_first) std::swap(jobs[0], jobs[1]);
    for (auto& j : jobs) set.add(j);
    for (int i = 0; i < 2; ++i) {
      auto r = set.next();
      ASSERT_TRUE(r && r->status) << (r ? r->status.error().text() : "none");
    }
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"x.1.part", "x.jar", "x.part"}));
    EXPECT_EQ(sha1_hex(read_text(dir.path() / "x.part")), part.sha1);
    EXPECT_EQ(sha1_hex(read_text(dir.path() / "x.jar")), jar.sha1);
    EXPECT_EQ(read_text(dir.path() / "x.1.part"), "kept");
  }
}

TEST(DownloadEngine, FirstFailureCancelsTheRest) {
  TempDir dir;
  FixtureServer srv;
  auto slow = srv.add_file("/a/slow", bytes(100000, 7));
  srv.slow_body("/a/slow", 1000, std::chrono::milliseconds(20));  // two seconds in all
  auto bad = srv.add_file("/a/bad", "x");
  srv.set_status("/a/bad", 404);
  std::vector<FixtureServer::File> rest;
  for (int i = 0; i < 8; ++i) rest.push_back(srv.add_file("/a/r" + std::to_string(i), "r"));
  http::Client client;
  DownloadSet set(client, 2);
  set.add(job_for(slow, dir.path() / "slow.bin"));
  ASSERT_TRUE(wait_until([&] { return srv.count("/a/slow") == 1; }));
  set.add(job_for(bad, dir.path() / "bad.bin"));
  for (std::size_t i = 0; i < rest.size(); ++i)
    set.add(job_for(rest[i], dir.path() / ("r" + std::to_string(i))));
  auto r = set.next();
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->status);
  EXPECT_TRUE(r->status.error().text().find("404 Not Found") != std::string::npos);
  EXPECT_FALSE(set.next());
  set.add(job_for(rest[0], dir.path() / "late"));  // a failed set takes no more jobs
  EXPECT_FALSE(set.next());
  // The slow transfer stopped where it stood, and no queued job was sent.
  EXPECT_TRUE(files_in(dir.path()).empty());
  EXPECT_EQ(srv.requests().size(), 2u);
}
