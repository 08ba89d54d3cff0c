// The transfer limits: a trickling server ends a document and a file transfer with an http:
// error, a document may not grow past its cap, a file body may not run past its known size, and
// a stalled transfer ends within the house window whatever else the client is doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "platform/download_engine.hpp"
#include "platform/http/client.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::FixtureServer;
using testing_support::TempDir;
using testing_support::wait_until;

namespace {

// Limits small enough for a test; the rules are the same as with the defaults.
http::ClientOptions quick_limits() {
  // The file size cap is not set here and keeps its default, so a file transfer under these
  // options ends through the minimum rate.
  http::ClientOptions o;
  o.document_timeout = std::chrono::milliseconds(800);
  o.max_document_bytes = 4096;
  o.min_transfer_bytes = 1000;
  o.min_transfer_window = std::chrono::seconds(1);
  return o;
}

// rfind with position 0 can match only at the very start, so it does not search the rest of the
// text. An empty prefix matches.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The stall tests further down run with these defaults, and their deadlines of 40 and 70 seconds
// are built on the 30 s window and the 60 s document limit.
TEST(HttpLimits, DefaultsAreTheHouseRules) {
  http::ClientOptions o;
  EXPECT_EQ(o.document_timeout, std::chrono::seconds(60));
  EXPECT_EQ(o.max_document_bytes, 64ull << 20);
  EXPECT_EQ(o.min_transfer_bytes, 1000u);
  EXPECT_EQ(o.min_transfer_window, std::chrono::seconds(30));
  EXPECT_EQ(o.max_file_bytes, 1ull << 30);
}

TEST(HttpLimits, ATricklingServerEndsADocumentAndAFileTransfer) {
  FixtureServer srv;
  // 2.5 bytes a second: the whole body would take minutes.
  auto doc = srv.add_json("/slow.json", std::string(400, ' ') + "{}");
  // In 800 ms about two of the 402 bytes arrive, so the time limit ends the document long before
  // its size could matter.
  srv.slow_body("/slow.json", 1, std::chrono::milliseconds(400));
  http::Client client(quick_limits());
  auto r = client.get(doc.url);
  ASSERT_FALSE(r);
  EXPECT_TRUE(starts_with(r.error().text(),
                          "http: error reading response body for url (" + doc.url + "): "))
      << r.error().text();

  TempDir dir;
  auto file = srv.add_file("/slow.bin", std::string(400, 'x'));
  srv.slow_body("/slow.bin", 1, std::chrono::milliseconds(400));
  // The hash is the right one and the size is left open, so the slow pace is the only reason for
  // this job to fail.
  platform::DownloadJob job{file.url, dir.path() / "slow.bin", {}, file.sha1, {}, {}, {}};
  Status st = platform::download(client, job);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(starts_with(st.error().text(),
                          "http: error reading response body for url (" + file.url + "): "))
      << st.error().text();
  EXPECT_FALSE(fs::exists(dir.path() / "slow.bin"));
  // Both the target and its .part file must be gone, or a later run could find the remains of a
  // failed transfer.
  EXPECT_FALSE(fs::exists(dir.path() / "slow.part"));
}

TEST(HttpLimits, ADocumentLargerThanItsCapIsRefused) {
  FixtureServer srv;
  auto big = srv.add_json("/big.json", "[" + std::string(8000, ' ') + "]");
  // 4000 spaces and two brackets make 4002 bytes, just under the cap of 4096.
  auto fits = srv.add_json("/fits.json", "[" + std::string(4000, ' ') + "]");
  http::Client client(quick_limits());
  auto r = client.get(big.url);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "http: error reading response body for url (" + big.url +
                                  "): response body larger than 4096 bytes");
  auto ok = client.get(fits.url);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->body.size(), 4002u);
}

TEST(HttpLimits, AFileBodyThatRunsPastItsKnownSizeStops) {
  FixtureServer srv;
  TempDir dir;
  auto f = srv.add_file("/client.jar", std::string(200000, 'j'));
  http::Client client;
  // The job claims 2385 bytes while the server sends 200000. The hash matches the full file, so
  // the failure can come only from the size, and the message names the claimed number.
  platform::DownloadJob job{f.url, dir.path() / "client.jar", 2385, f.sha1, {}, {}, {}};
  Status st = platform::download(client, job);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "http: error reading response body for url (" + f.url +
                                   "): body longer than its known size of 2385 bytes");
  EXPECT_FALSE(fs::exists(dir.path() / "client.jar"));
  EXPECT_FALSE(fs::exists(dir.path() / "client.part"));
  // The exact size is fine.
  job.size = 200000;
  // The same job runs again with only its size corrected, which shows that the failed run left
  // nothing that blocks a second one.
  ASSERT_TRUE(platform::download(client, job).ok());
  EXPECT_EQ(fs::file_size(dir.path() / "client.jar"), 200000u);
}

TEST(HttpLimits, EndlessAndShortDocumentsAreRefused) {
  FixtureServer srv;
  http::Client client(quick_limits());
  // Two cases never end, one without and one with a Content-Length, and both must stop at the same
  // cap. The third ends after 1002 of 3000 announced bytes; its empty text means that only the
  // common beginning is checked.
  struct Case {
    std::string path;
    std::function<void(const std::string&)> fault;
    std::string error;  // after "http: error reading response body for url (<url>): "
  } cases[] = {
      {"/endless.json", [&](const std::string& p) { srv.endless_body(p, false); },
       "response body larger than 4096 bytes"},
      {"/endless-length.json", [&](const std::string& p) { srv.endless_body(p, true); },
       "response body larger than 4096 bytes"},
      {"/short.json", [&](const std::string& p) { srv.announce_length(p, 3000); }, ""},
  };
  for (const auto& c : cases) {
    srv.add_json(c.path, "[" + std::string(1000, ' ') + "]");
    c.fault(c.path);
    auto r = client.get(srv.url(c.path));
    ASSERT_FALSE(r) << c.path;
    const std::string head =
        "http: error reading response body for url (" + srv.url(c.path) + "): ";
    EXPECT_TRUE(starts_with(r.error().text(), head + c.error)) << r.error().text();
  }
}

TEST(HttpLimits, AFileOfUnknownSizeStopsAtTheClientsCap) {
  FixtureServer srv;
  TempDir dir;
  http::ClientOptions o;
  // 64 << 10 is 65536 bytes. The cap is inclusive: exact.bin has just that many and passes, while
  // over.bin fails with one byte more.
  o.max_file_bytes = 64 << 10;
  http::Client client(o);
  auto exact = srv.add_file("/exact.bin", std::string(64 << 10, 'x'));
  auto over = srv.add_file("/over.bin", std::string((64 << 10) + 1, 'o'));
  auto endless = srv.add_file("/endless.bin", std::string(1000, 'e'));
  srv.endless_body("/endless.bin", /*with_length=*/false);
  auto known = srv.add_file("/known.bin", std::string(100 << 10, 'k'));
  // No hash is passed, so the outcome depends on the size rules alone. All the fetches share one
  // target, f.bin.
  auto fetch = [&](const FixtureServer::File& f, std::optional<std::uint64_t> size) {
    return platform::download(client, {f.url, dir.path() / "f.bin", size, {}, {}, {}, {}});
  };
  ASSERT_TRUE(fetch(exact, {}));
  EXPECT_EQ(fs::file_size(dir.path() / "f.bin"), 64u << 10);
  for (const auto* f : {&over, &endless}) {
    // Removes what an earlier fetch left; otherwise the check below that f.bin does not exist
    // would fail because of the old file.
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
  // 102400 bytes is above the client's cap of 65536, yet it passes because the job's own size
  // takes the cap's place.
  EXPECT_EQ(fs::file_size(dir.path() / "f.bin"), 100u << 10);
}

// What the stalled transfers use, held by every thread that runs one.
struct Stage {
  // Members are destroyed in reverse order, so the client goes before the server it talks to. All
  // transfers of a test share this one client, since the point is whether a stuck transfer holds
  // up its neighbours.
  FixtureServer srv;
  http::Client client;  // the house limits
  TempDir dir;
};

// Transfers on threads of their own, each awaited with a deadline. A transfer that misses its
// deadline is left running with the stage it holds, so a failing test still ends.
class Transfers {
 public:
  explicit Transfers(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}
  // The zero wait only polls. If one transfer is still running, all threads are detached, because
  // join() would block on it and destroying a joinable std::thread would end the process. Detached
  // threads stay valid since their task owns a share of the stage.
  ~Transfers() {
    bool ended = std::all_of(started_.begin(), started_.end(), [](const auto& f) {
      return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (auto& t : threads_) ended ? t.join() : t.detach();
  }

  struct Running {
    // The future is shared because both the caller and started_ keep a copy, and get() may be
    // called on it more than once.
    std::shared_future<Status> result;
    std::chrono::steady_clock::time_point started;
  };
  // The work gets the stage as a parameter and should use nothing else from the test by reference,
  // as it may outlive the test body. The task sits in a shared_ptr that the thread's lambda
  // copies, so it lives as long as the thread needs it.
  Running start(std::function<Status(Stage&)> work) {
    auto task = std::make_shared<std::packaged_task<Status()>>(
        [stage = stage_, work = std::move(work)] { return work(*stage); });
    Running r{task->get_future().share(), std::chrono::steady_clock::now()};
    started_.push_back(r.result);
    threads_.emplace_back([task] { (*task)(); });
    return r;
  }
  Running download(const std::string& path) {
    return start([path](Stage& s) {
      // The last part of the path names the target, so "/mods/stalls.jar" is saved as stalls.jar
      // in the stage's directory. Two downloads with the same file name would collide.
      std::string name = fs::path(path).filename().string();
      return platform::download(s.client,
                                {s.srv.url(path), s.dir.path() / name, {}, {}, {}, {}, {}});
    });
  }
  // The result, when the transfer ends within `limit` of its start.
  std::optional<Status> within(const Running& r, std::chrono::seconds limit) {
    // The deadline counts from the start of the transfer, not from this call: with a limit of 40
    // s, a transfer started 10 s ago has 30 s left. One that has already ended is returned at
    // once.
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
  return r.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
void expect_stall_error(const std::optional<Status>& st, const std::string& url) {
  ASSERT_TRUE(st.has_value()) << url << " did not end within " << kStallEnds.count() << " s";
  ASSERT_FALSE(st->ok()) << url;
  EXPECT_EQ(st->error().kind(), LauncherError::Kind::Http) << st->error().text();
  EXPECT_TRUE(starts_with(st->error().text(), "http: error ")) << st->error().text();
}

TEST(HttpLimits, AStalledDownloadEndsWhileTheClientWaitsForAnAnswerThatNeverComes) {
  auto stage = std::make_shared<Stage>();
  auto& srv = stage->srv;
  srv.add_json("/v2/search", "{}");
  srv.stall("/v2/search");  // accepts, and sends nothing
  srv.add_file("/mods/stalls.jar", std::string(5000, 's'));
  // The server stops after 500 of 5000 bytes, below the 1000 that a window requires, so the bytes
  // already received cannot keep the transfer alive.
  srv.stall("/mods/stalls.jar", 500);
  srv.add_file("/mods/works.jar", std::string(5000, 'w'));
  Transfers t(stage);
  auto lookup = t.start([](Stage& s) -> Status {
    auto r = s.client.get(s.srv.url("/v2/search"));
    if (!r) return std::move(r).error();
    return {};
  });
  // Waits until the lookup has reached the server, so that the downloads start while the client is
  // already held up by it.
  ASSERT_TRUE(wait_until([&] { return srv.count("/v2/search") == 1; }));
  auto stalled = t.download("/mods/stalls.jar");
  auto works = t.within(t.download("/mods/works.jar"), kStallEnds);
  ASSERT_TRUE(works.has_value());
  EXPECT_TRUE(works->ok()) << works->error().text();
  // The good download must finish while the stalled one is still inside its window; one that
  // merely waited for the stall to end would fail here.
  EXPECT_TRUE(running(stalled));
  expect_stall_error(t.within(stalled, kStallEnds), srv.url("/mods/stalls.jar"));
  EXPECT_FALSE(fs::exists(stage->dir.path() / "stalls.jar"));
  EXPECT_FALSE(fs::exists(stage->dir.path() / "stalls.part"));
  // The document has a limit of 60 s, and 70 s leaves ten to spare.
  expect_stall_error(t.within(lookup, std::chrono::seconds(70)), srv.url("/v2/search"));
}

TEST(HttpLimits, TwoStalledDownloadsBesideAWorkingOne) {
  auto stage = std::make_shared<Stage>();
  auto& srv = stage->srv;
  srv.add_file("/libs/silent.jar", std::string(5000, 'q'));
  srv.stall("/libs/silent.jar");  // not even the head
  srv.add_file("/libs/stops.jar", std::string(5000, 'p'));
  srv.stall("/libs/stops.jar", 500);
  srv.add_file("/libs/works.jar", std::string(5000, 'w'));
  Transfers t(stage);
  auto silent = t.download("/libs/silent.jar");
  // The silent request must be pending before the next starts, so the three transfers really
  // overlap on the one client.
  ASSERT_TRUE(wait_until([&] { return srv.count("/libs/silent.jar") == 1; }));
  auto stops = t.download("/libs/stops.jar");
  EXPECT_TRUE(wait_until([&] { return srv.count("/libs/stops.jar") == 1; }));
  auto works = t.within(t.download("/libs/works.jar"), kStallEnds);
  ASSERT_TRUE(works.has_value());
  EXPECT_TRUE(works->ok()) << works->error().text();
  // It went through while both others were still stuck.
  EXPECT_TRUE(running(silent));
  // The two stalls differ: one never gets a reply, the other stops in mid-body. Both must still be
  // open now.
  EXPECT_TRUE(running(stops));
  // Waiting for these one after the other does not add up, since each deadline runs from its own
  // start.
  expect_stall_error(t.within(silent, kStallEnds), srv.url("/libs/silent.jar"));
  expect_stall_error(t.within(stops, kStallEnds), srv.url("/libs/stops.jar"));
  // The stalls and their errors must not have changed the content of the finished file.
  EXPECT_EQ(testing_support::read_text(stage->dir.path() / "works.jar"), std::string(5000, 'w'));
}

}  // namespace
