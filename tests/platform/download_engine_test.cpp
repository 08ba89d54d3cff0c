// The download engine: part files and their names, reuse, verified single files, failures, the
// limit of a set, one transfer per target, cancelling; and the limits of a file transfer: a body
// may not run past its known size or, of unknown size, past the client's cap, and a stalled
// transfer ends within the house window whatever else the client is doing.
#include "platform/download_engine.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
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

// Fills a body from a formula instead of a random source, so a test can rebuild it later from the
// same length and seed. The i / 97 term shifts the pattern slowly, so chunks swapped or repeated
// on a 256-byte boundary still show. Two seeds below 256 differ at every index: seed 1 starts with
// 7 where seed 2 starts with 14.
std::string bytes(std::size_t n, int seed = 0) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + i / 97) & 0xff);
  return s;
}

// Takes size and digest from what the fixture serves and sets Reuse::None, so a file already at
// the target doesn't save the request. Tests that need a wrong size, another digest or extra
// headers change the returned job.
DownloadJob job_for(const FixtureServer::File& f, fs::path target) {
  return DownloadJob{f.url, std::move(target), f.size, f.sha1, Reuse::None, {}, {}};
}

// Regular files under `dir`, relative names.
std::vector<std::string> files_in(const fs::path& dir) {
  // Directories are left out, so an empty result means no file, not an untouched folder. The
  // iterator throws when `dir` doesn't exist.
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  // Directory iteration has no fixed order. Sorting lets callers compare against a literal list,
  // which they must write in the same order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The last extension goes, not the first dot onwards: 1.20.1.jar keeps 1.20.1. A name without a
// dot gets .part appended. It follows that x.jar and x.json map to the same part name, the
// collision that the sharing tests further down are about.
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

// The steps build on one target, so their order matters: the state one call leaves on disk is the
// starting point of the next.
TEST(VerifiedDownload, ReuseFetchAndMismatch) {
  FixtureServer srv;
  auto f = srv.add_file("/f.bin", "fresh body");
  TempDir tmp;
  http::Client client;
  const fs::path target = tmp.path() / "new/dir/f.bin";

  // Missing: fetched into a new directory.
  ASSERT_TRUE(platform::download_with_sha1(client, f.url, target, f.sha1));
  EXPECT_EQ(read_text(target), "fresh body");
  EXPECT_EQ(srv.count("/f.bin"), 1u);

  // Present with the digest: no request, file untouched.
  auto mtime = fs::last_write_time(target);
  ASSERT_TRUE(platform::download_with_sha1(client, f.url, target, f.sha1));
  EXPECT_EQ(srv.count("/f.bin"), 1u);
  EXPECT_EQ(fs::last_write_time(target), mtime);

  // Other content: replaced.
  write_text(target, "stale");
  ASSERT_TRUE(platform::download_with_sha1(client, f.url, target, f.sha1));
  EXPECT_EQ(read_text(target), "fresh body");

  // An upper-case digest never matches: fetched, refused, part file gone, target unchanged.
  std::string upper = f.sha1;
  // toupper has undefined behaviour for a negative char, hence the cast through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto r = platform::download_with_sha1(client, f.url, target, upper);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "hash mismatch for " + target.string());
  EXPECT_FALSE(fs::exists(platform::part_path(target)));
  // The body did arrive but went to the part file. The target is replaced after the digest check,
  // so a refused download leaves the former content.
  EXPECT_EQ(read_text(target), "fresh body");

  // Size check: a corrupt file of the right size stays; another size is read, hashed and fetched.
  write_text(target, std::string(f.size, '?'));
  // Resets the counts, so the 0 and 1 expected below are counted from here.
  srv.clear_log();
  ASSERT_TRUE(platform::download_if_missing_or_bad_size(client, f.url, target, f.size, f.sha1));
  EXPECT_EQ(srv.count("/f.bin"), 0u);
  // The file holds 10 bytes and the call asks for 11, so size can't accept it, and the question
  // marks fail the digest. The 10-byte body that is then fetched passes although 11 was given,
  // because its digest matches.
  ASSERT_TRUE(platform::download_if_missing_or_bad_size(client, f.url, target, f.size + 1, f.sha1));
  EXPECT_EQ(srv.count("/f.bin"), 1u);
  EXPECT_EQ(read_text(target), "fresh body");

  // 404: no part file, the directory exists.
  const fs::path missing = tmp.path() / "other/x.jar";
  auto nf = platform::download_with_sha1(client, srv.url("/nothing.jar"), missing, f.sha1);
  ASSERT_FALSE(nf);
  EXPECT_EQ(nf.error().kind(), LauncherError::Kind::Http);
  EXPECT_TRUE(fs::is_directory(missing.parent_path()));
  EXPECT_FALSE(fs::exists(platform::part_path(missing)));
}

TEST(DownloadEngine, FetchesIntoPlaceCreatingTheDirectory) {
  TempDir dir;
  FixtureServer srv;
  auto f = srv.add_file("/lib/a.jar", bytes(300000));
  // A body of no bytes must still produce a file, which is checked below by its size of 0.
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
  // Removed, like moved.jar below, so that the listing at the end holds just the files named
  // there.
  fs::remove(dir.path() / "big.jar");
  ASSERT_TRUE(platform::download(client, job_for(empty, dir.path() / "e" / "empty")));
  // Redirects are followed.
  srv.add_redirect("/moved", "/lib/a.jar", 301);
  // Size and digest stay those of /lib/a.jar while the URL is the redirect's: the checks apply to
  // the body that finally arrives.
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
  // Six requests from five downloads: a.jar, big.jar, empty, u.jar, and two for the redirect,
  // /moved itself and then /lib/a.jar. A new download above changes this number.
  ASSERT_EQ(log.size(), 6u);
  // Entry 0 is the first download, the one job that was given X-Extra.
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
  // The server stops after 70000 of 200000 bytes, so the transfer fails after part of the body has
  // already come.
  srv.cut_body("/cut", 70000);
  std::string refused_url;
  {
    // The inner scope ends this server before its URL is used, which leaves an address where
    // nothing answers.
    FixtureServer closed;
    refused_url = closed.url("/x");
  }
  // The jobs start without a target; the loop gives each one its own folder, named after the case.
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
  // The body arrives whole with the right size, so the digest is the one thing that can fail this
  // case.
  cases[2].job.sha1 = sha1_hex("something else");
  http::Client client;
  for (auto& c : cases) {
    fs::path target = dir.path() / c.name / "file.jar";
    // An old file must be in place first, or the test couldn't tell a kept target from one that
    // was never written.
    write_text(target, "old");
    c.job.target = target;
    auto st = platform::download(client, c.job);
    ASSERT_FALSE(st) << c.name;
    std::string want = c.error_prefix;
    // The target path is part of the message and is known only inside the loop, so it can't stand
    // in the table.
    if (c.name == "mismatch") want += target.string();
    // A prefix is enough because the connection and body errors go on with a detail after the
    // colon, which this test leaves open.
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
  // One row is one file on disk, one rule and one job. `fetched` and `ok` are separate because a
  // job can go to the network and still fail, as in the last row.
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
    // A row without a digest gets the served one in upper case, appended to the empty string.
    if (c.sha1.empty())
      std::transform(f.sha1.begin(), f.sha1.end(), std::back_inserter(c.sha1), ::toupper);
    fs::path target = dir.path() / c.name / "x.bin";
    // The file on disk has 5000 bytes. A claimed size of 1 makes the size test fail, so this row
    // shows the digest accepting the file as the second chance of SizeOrSha1.
    std::size_t size = c.name == "size-differs-digest-matches" ? 1 : 5000;
    if (!c.existing.empty()) write_text(target, c.existing);
    // The server is shared by the rows, so requests are counted as a difference from here.
    std::size_t before = srv.count("/f");
    DownloadSet set(client);
    set.add(DownloadJob{f.url, target, size, c.sha1, c.reuse, {}, {}});
    // A reused file also yields a result; `fetched` tells the two apart. The second next() below
    // finds the set drained and returns nothing.
    auto r = set.next();
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status.ok(), c.ok) << c.name;
    EXPECT_EQ(r->fetched, c.fetched) << c.name;
    EXPECT_EQ(srv.count("/f") - before, c.fetched ? 1u : 0u) << c.name;
    EXPECT_FALSE(set.next()) << c.name;
    // The file on disk changes only when a fetch succeeded. After a reuse or a refusal the earlier
    // content is still expected.
    std::string want = !c.ok || !c.fetched ? c.existing : body;
    EXPECT_EQ(read_text(target), want) << c.name;
  }
}

TEST(DownloadEngine, PeakConcurrencyStaysWithinTheLimit) {
  TempDir dir;
  FixtureServer srv;
  // Holds requests open long enough to overlap. Without the delay, small bodies could finish one
  // after another, and the check for at least 2 at once would fail.
  srv.set_delay(std::chrono::milliseconds(10));
  std::vector<FixtureServer::File> files;
  for (int i = 0; i < 40; ++i)
    files.push_back(srv.add_file("/c/" + std::to_string(i), bytes(1000 + i * 100, i)));
  http::Client client;
  // A limit of 1 demands strict sequence. A limit of 4 must not be exceeded and must also show
  // real overlap, so an engine that ran everything in sequence would fail the second round.
  for (std::size_t limit : {1u, 4u}) {
    srv.clear_log();
    std::size_t next = 0, done_calls = 0;
    auto st = platform::download_all(
        client, limit,
        [&]() -> std::optional<DownloadJob> {
          // Jobs are pulled from this function one at a time, and nullopt ends the supply. `f` is
          // bound before next++ runs in the return expression, so URL and file name belong to the
          // same index.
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
  // 50000 bytes in steps of 5000 with 15 ms between them take about 150 ms, the time in which the
  // other jobs must arrive.
  srv.slow_body("/shared", 5000, std::chrono::milliseconds(15));
  http::Client client;
  fs::path target = dir.path() / "objects" / "ab" / "shared";
  // The counter belongs to the engine of the whole process, so other tests have moved it already.
  // Only the difference means something.
  auto started = platform::DownloadEngine::global().transfers_started();

  // Two sets: the second job arrives while the first transfer runs and waits for it.
  DownloadSet a(client, 4), b(client, 4);
  a.add(job_for(f, target));
  // Waits until the server has seen the request. Otherwise set b could be the one to start the
  // transfer, and the test wouldn't cover joining a running one.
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
  // With the file gone, the digest check at the end can't pass on what the first half left behind.
  DownloadSet c(client, 1);
  // On the heap, so that reset() can destroy the set, and thereby cancel its job, at a chosen
  // moment while `c` lives on.
  auto d = std::make_unique<DownloadSet>(client, 1);
  d->add(job_for(f, target));
  ASSERT_TRUE(wait_until([&] { return srv.count("/shared") == 2; }));
  c.add(job_for(f, target));
  d.reset();
  auto rc = c.next();
  ASSERT_TRUE(rc && rc->status) << (rc ? rc->status.error().text() : "none");
  // The count was 2 before the cancel and must stay 2: the running transfer is carried on for `c`,
  // not stopped and sent again.
  EXPECT_EQ(srv.count("/shared"), 2u);
  EXPECT_EQ(sha1_file_hex(target).value(), f.sha1);
}

TEST(DownloadEngine, TargetsSharingAPartFileTakeTurns) {
  TempDir dir;
  FixtureServer srv;
  auto jar = srv.add_file("/1.20.1.jar", bytes(40000, 6));
  auto json = srv.add_file("/1.20.1.json", "{}");
  // Four steps of 10000 bytes keep the jar's transfer going while the json job is added. Both map
  // to 1.20.1.part, so writing at the same time would mix the two bodies.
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
    // Seeds 1 and 2 give bodies of equal length that differ at every byte, so a swapped or mixed
    // file can't pass the comparisons below.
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
      // `a` is written by the thread, so it may be read only after the join. The join also has to
      // come before the ASSERTs: they return from the test, and destroying a thread that is still
      // joinable ends the process.
      t.join();
      ASSERT_TRUE(a.ok()) << a.error().text();
      ASSERT_TRUE(b.ok()) << b.error().text();
    }
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"col-1.0.jar", "col-1.0.zip"}));
    EXPECT_EQ(read_text(dir.path() / "col-1.0.jar"), bytes(30000, 1));
    EXPECT_EQ(read_text(dir.path() / "col-1.0.zip"), bytes(30000, 2));
    // One request each: a shared part name must neither merge two targets into one transfer nor
    // make one of them start over.
    EXPECT_EQ(srv.count("/col-1.0.jar"), 1u);
    EXPECT_EQ(srv.count("/col-1.0.zip"), 1u);
  }
}

// Replacing the extension of x.part gives x.part again, so its plain part name is the finished
// file itself. Neither that name nor the occupied x.1.part may be used for writing.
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
    // The order decides which job meets the conflict: the second may find x.part in use as a part
    // file, or as a target still being fetched. Both orders must give the same folder.
    if (!part_first) std::swap(jobs[0], jobs[1]);
    for (auto& j : jobs) set.add(j);
    for (int i = 0; i < 2; ++i) {
      auto r = set.next();
      ASSERT_TRUE(r && r->status) << (r ? r->status.error().text() : "none");
    }
    // The listing proves two things: the file that was there before survived, and no further
    // numbered part file was left.
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"x.1.part", "x.jar", "x.part"}));
    EXPECT_EQ(sha1_hex(read_text(dir.path() / "x.part")), part.sha1);
    EXPECT_EQ(sha1_hex(read_text(dir.path() / "x.jar")), jar.sha1);
    EXPECT_EQ(read_text(dir.path() / "x.1.part"), "kept");
  }
}

// A part file the engine left behind when its run was killed is rewritten by the next transfer
// of its target; a file of that name that the engine did not write stays, and the transfer
// writes beside it.
TEST(DownloadEngine, APartFileLeftBehindIsRewrittenAndAnyOtherFileThereIsKept) {
  struct Case {
    const char* name;
    bool left_by_the_engine;
    std::vector<std::string> after;
  } cases[] = {
      {"left by a killed run", true, {"x.jar"}},
      {"a file of the folder", false, {"x.jar", "x.part"}},
  };
  {
    // The engine's mark needs a file system with extended attributes. Trying it on a throwaway
    // file first skips the test where the mark doesn't stick, instead of failing it for a reason
    // outside the engine.
    TempDir probe;
    write_text(probe.path() / "p", "");
    int fd = ::open((probe.path() / "p").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::mark_as_part(fd);
    ::close(fd);
    if (!platform::is_marked_part(probe.path() / "p"))
      GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FixtureServer srv;
    auto jar = srv.add_file("/x.jar", bytes(30000, 4));
    // Three steps with 20 ms between them leave a window in which the part file can be observed
    // half written.
    srv.slow_body("/x.jar", 10000, std::chrono::milliseconds(20));
    // Both cases start from the same four bytes under the same name. The mark set below is the
    // single difference, so it alone decides between rewriting and keeping.
    write_text(dir.path() / "x.part", "left");
    if (c.left_by_the_engine) {
      int fd = ::open((dir.path() / "x.part").c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      platform::mark_as_part(fd);
      ::close(fd);
    }
    ASSERT_EQ(platform::is_marked_part(dir.path() / "x.part"), c.left_by_the_engine);
    http::Client client;
    DownloadSet set(client);
    set.add(job_for(jar, dir.path() / "x.jar"));
    // While the body comes, the part file the transfer writes carries the mark.
    const fs::path part = dir.path() / (c.left_by_the_engine ? "x.part" : "x.1.part");
    // The part file may not exist yet, so the error code overload is used instead of the one that
    // throws. Size 4 is skipped because it is the old "left"; another size above 0 means the body
    // has begun to arrive.
    ASSERT_TRUE(wait_until([&] {
      std::error_code ec;
      const auto size = fs::file_size(part, ec);
      return !ec && size > 0 && size != 4;
    }));
    EXPECT_TRUE(platform::is_marked_part(part));
    auto r = set.next();
    ASSERT_TRUE(r && r->status) << (r ? r->status.error().text() : "none");
    EXPECT_EQ(files_in(dir.path()), c.after);
    EXPECT_EQ(sha1_hex(read_text(dir.path() / "x.jar")), jar.sha1);
    // A rename keeps extended attributes, so the mark has to be taken off for the finished file.
    // With the mark still on, a finished file could pass for a leftover part.
    EXPECT_FALSE(platform::is_marked_part(dir.path() / "x.jar"));
    if (!c.left_by_the_engine) {
      EXPECT_EQ(read_text(dir.path() / "x.part"), "left");
    }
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
  // With a limit of 2, the slow transfer holds one place and the failing one the other, so the
  // eight remaining jobs have to queue.
  DownloadSet set(client, 2);
  set.add(job_for(slow, dir.path() / "slow.bin"));
  ASSERT_TRUE(wait_until([&] { return srv.count("/a/slow") == 1; }));
  set.add(job_for(bad, dir.path() / "bad.bin"));
  for (std::size_t i = 0; i < rest.size(); ++i)
    set.add(job_for(rest[i], dir.path() / ("r" + std::to_string(i))));
  // The slow job was added first, yet the failure comes out first: results arrive as jobs end, not
  // in the order they were added. After it the set reports nothing more, not even for the jobs it
  // dropped.
  auto r = set.next();
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->status);
  EXPECT_TRUE(r->status.error().text().find("404 Not Found") != std::string::npos);
  EXPECT_FALSE(set.next());
  set.add(job_for(rest[0], dir.path() / "late"));  // a failed set takes no more jobs
  EXPECT_FALSE(set.next());
  // The slow transfer stopped where it stood, and no queued job was sent.
  EXPECT_TRUE(files_in(dir.path()).empty());
  // Just /a/slow and /a/bad. A third request would mean that a queued job or the late one was sent
  // after the failure.
  EXPECT_EQ(srv.requests().size(), 2u);
}

namespace {

TEST(HttpLimits, AFileBodyThatRunsPastItsKnownSizeStops) {
  FixtureServer srv;
  TempDir dir;
  auto f = srv.add_file("/client.jar", std::string(200000, 'j'));
  http::Client client;
  // The digest is the right one for the 200000 bytes served, so the size of 2385 is the one thing
  // wrong. The same job passes below once its size is corrected.
  platform::DownloadJob job{f.url, dir.path() / "client.jar", 2385, f.sha1, {}, {}, {}};
  Status st = platform::download(client, job);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "http: error reading response body for url (" + f.url +
                                   "): body longer than its known size of 2385 bytes");
  EXPECT_FALSE(fs::exists(dir.path() / "client.jar"));
  EXPECT_FALSE(fs::exists(dir.path() / "client.part"));
  // The exact size is fine.
  job.size = 200000;
  ASSERT_TRUE(platform::download(client, job).ok());
  EXPECT_EQ(fs::file_size(dir.path() / "client.jar"), 200000u);
}

TEST(HttpLimits, AFileOfUnknownSizeStopsAtTheClientsCap) {
  FixtureServer srv;
  TempDir dir;
  http::ClientOptions o;
  // 64 << 10 is 65536, the number in the error text below. A body of exactly that length passes
  // and one of 65537 doesn't.
  o.max_file_bytes = 64 << 10;
  http::Client client(o);
  auto exact = srv.add_file("/exact.bin", std::string(64 << 10, 'x'));
  auto over = srv.add_file("/over.bin", std::string((64 << 10) + 1, 'o'));
  auto endless = srv.add_file("/endless.bin", std::string(1000, 'e'));
  // Without an announced length the client can't refuse up front; it has to count the bytes as
  // they come.
  srv.endless_body("/endless.bin", /*with_length=*/false);
  auto known = srv.add_file("/known.bin", std::string(100 << 10, 'k'));
  // A length past the cap is refused as announced, before the few bytes that do come.
  auto announced = srv.add_file("/announced.bin", std::string(1000, 'a'));
  srv.announce_length("/announced.bin", (64 << 10) + 1);
  // No digest is given, so a refusal can only come from a size limit. The fetches share the target
  // f.bin.
  auto fetch = [&](const FixtureServer::File& f, std::optional<std::uint64_t> size) {
    return platform::download(client, {f.url, dir.path() / "f.bin", size, {}, {}, {}, {}});
  };
  ASSERT_TRUE(fetch(exact, {}));
  EXPECT_EQ(fs::file_size(dir.path() / "f.bin"), 64u << 10);
  for (const auto* f : {&over, &endless, &announced}) {
    // A failed download keeps an existing target, so the file from the earlier success must go, or
    // the check that nothing exists would fail.
    fs::remove(dir.path() / "f.bin");
    Status st = fetch(*f, {});
    ASSERT_FALSE(st) << f->url;
    EXPECT_EQ(st.error().text(), "http: error reading response body for url (" + f->url +
                                     "): response body larger than 65536 bytes");
    EXPECT_FALSE(fs::exists(dir.path() / "f.bin"));
    EXPECT_FALSE(fs::exists(dir.path() / "f.part"));
  }
  // A file whose size the job knows is held to that size instead.
  ASSERT_TRUE(fetch(known, known.size));
  EXPECT_EQ(fs::file_size(dir.path() / "f.bin"), 100u << 10);
}

// What the stalled transfers use, held by every thread that runs one.
struct Stage {
  // Members are destroyed in reverse order, so the server outlives the client that talks to it.
  FixtureServer srv;
  http::Client client;  // the house limits
  TempDir dir;
};

// Transfers on threads of their own, each awaited with a deadline. A transfer that misses its
// deadline is left running with the stage it holds, so a failing test still ends.
class Transfers {
 public:
  explicit Transfers(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}
  // Joining could block for as long as a transfer hangs, so the threads are joined only when the
  // results are all ready, and otherwise detached together. One of the two must happen, because
  // destroying a joinable thread ends the process.
  ~Transfers() {
    bool ended = std::all_of(started_.begin(), started_.end(), [](const auto& f) {
      return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (auto& t : threads_) ended ? t.join() : t.detach();
  }

  // A shared_future can be copied and read more than once: the caller polls and waits on one copy
  // while the destructor checks another.
  struct Running {
    std::shared_future<Status> result;
    std::chrono::steady_clock::time_point started;
  };
  Running start(std::function<Status(Stage&)> work) {
    // The task owns a reference to the stage, and the thread owns the task. A detached transfer
    // therefore still has its server, client and folder after the test has returned.
    auto task = std::make_shared<std::packaged_task<Status()>>(
        [stage = stage_, work = std::move(work)] { return work(*stage); });
    // The clock starts before the thread does, so the time it takes to get going counts towards
    // the deadline.
    Running r{task->get_future().share(), std::chrono::steady_clock::now()};
    started_.push_back(r.result);
    threads_.emplace_back([task] { (*task)(); });
    return r;
  }
  Running download(const std::string& path) {
    // The path is captured by value because the thread can outlive the caller's string. The job
    // has neither size nor digest, so a short body isn't refused for its length here.
    return start([path](Stage& s) {
      std::string name = fs::path(path).filename().string();
      return platform::download(s.client,
                                {s.srv.url(path), s.dir.path() / name, {}, {}, {}, {}, {}});
    });
  }
  // The result, when the transfer ends within `limit` of its start.
  std::optional<Status> within(const Running& r, std::chrono::seconds limit) {
    // The deadline counts from the start of the transfer, not from this call, so time spent
    // waiting for another one isn't added. If it has passed already, the call returns at once with
    // the result or nullopt.
    if (r.result.wait_until(r.started + limit) != std::future_status::ready) return std::nullopt;
    return r.result.get();
  }

 private:
  std::shared_ptr<Stage> stage_;
  std::vector<std::shared_future<Status>> started_;
  std::vector<std::thread> threads_;
};

// Fewer than 1,000 bytes in 30 s end a file transfer; 40 s leave room for the check's own pace.
constexpr std::chrono::seconds kStallEnds{40};

bool running(const Transfers::Running& r) {
  // A wait of zero seconds is a poll: it reads the state without blocking.
  return r.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void expect_stall_error(const std::optional<Status>& st, const std::string& url) {
  // ASSERT needs a void function and leaves only this helper, so the test goes on to its remaining
  // checks. An empty optional means the deadline passed with the transfer still running.
  ASSERT_TRUE(st.has_value()) << url << " did not end within " << kStallEnds.count() << " s";
  ASSERT_FALSE(st->ok()) << url;
  EXPECT_EQ(st->error().kind(), LauncherError::Kind::Http) << st->error().text();
  EXPECT_TRUE(st->error().text().starts_with("http: error ")) << st->error().text();
}

TEST(HttpLimits, AStalledDownloadEndsWhileTheClientWaitsForAnAnswerThatNeverComes) {
  auto stage = std::make_shared<Stage>();
  auto& srv = stage->srv;
  srv.add_json("/v2/search", "{}");
  srv.stall("/v2/search");  // accepts, and sends nothing
  srv.add_file("/mods/stalls.jar", std::string(5000, 's'));
  srv.stall("/mods/stalls.jar", 500);
  srv.add_file("/mods/works.jar", std::string(5000, 'w'));
  Transfers t(stage);
  // A plain get through the same client, not a file transfer. It keeps the client busy with an
  // answer that doesn't come while the downloads run beside it.
  auto lookup = t.start([](Stage& s) -> Status {
    auto r = s.client.get(s.srv.url("/v2/search"));
    if (!r) return std::move(r).error();
    return {};
  });
  // The lookup must be waiting at the server before the downloads start, otherwise the test
  // wouldn't cover the two together.
  ASSERT_TRUE(wait_until([&] { return srv.count("/v2/search") == 1; }));
  auto stalled = t.download("/mods/stalls.jar");
  auto works = t.within(t.download("/mods/works.jar"), kStallEnds);
  ASSERT_TRUE(works.has_value());
  EXPECT_TRUE(works->ok()) << works->error().text();
  // The working file is through while this one still hangs, so the stall neither blocked the other
  // transfer nor was ended early by its completion.
  EXPECT_TRUE(running(stalled));
  expect_stall_error(t.within(stalled, kStallEnds), srv.url("/mods/stalls.jar"));
  EXPECT_FALSE(fs::exists(stage->dir.path() / "stalls.jar"));
  EXPECT_FALSE(fs::exists(stage->dir.path() / "stalls.part"));
  // The 70 s run from the start of the lookup, so the time spent on the downloads above is already
  // part of them.
  expect_stall_error(t.within(lookup, std::chrono::seconds(70)), srv.url("/v2/search"));
}

TEST(HttpLimits, TwoStalledDownloadsBesideAWorkingOne) {
  auto stage = std::make_shared<Stage>();
  auto& srv = stage->srv;
  srv.add_file("/libs/silent.jar", std::string(5000, 'q'));
  // Nothing arrives at all here, while stops.jar gets its head and 500 bytes first. The limit has
  // to catch a stall before the answer as well as one in the middle of a body.
  srv.stall("/libs/silent.jar");  // not even the head
  srv.add_file("/libs/stops.jar", std::string(5000, 'p'));
  srv.stall("/libs/stops.jar", 500);
  srv.add_file("/libs/works.jar", std::string(5000, 'w'));
  Transfers t(stage);
  auto silent = t.download("/libs/silent.jar");
  ASSERT_TRUE(wait_until([&] { return srv.count("/libs/silent.jar") == 1; }));
  auto stops = t.download("/libs/stops.jar");
  EXPECT_TRUE(wait_until([&] { return srv.count("/libs/stops.jar") == 1; }));
  auto works = t.within(t.download("/libs/works.jar"), kStallEnds);
  ASSERT_TRUE(works.has_value());
  EXPECT_TRUE(works->ok()) << works->error().text();
  // It went through while both others were still stuck.
  EXPECT_TRUE(running(silent));
  EXPECT_TRUE(running(stops));
  // Both deadlines run from their own starts, so the waits overlap: the two checks take about 40 s
  // at worst, not 80.
  expect_stall_error(t.within(silent, kStallEnds), srv.url("/libs/silent.jar"));
  expect_stall_error(t.within(stops, kStallEnds), srv.url("/libs/stops.jar"));
  EXPECT_EQ(testing_support::read_text(stage->dir.path() / "works.jar"), std::string(5000, 'w'));
}

}  // namespace
