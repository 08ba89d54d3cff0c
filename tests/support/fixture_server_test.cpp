// The loopback server the other tests build on: its log, its faults and its concurrency count.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/sha1.hpp"
#include "platform/http/client.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::RecordedRequest;

TEST(FixtureServer, ServesFilesAndRecordsRequests) {
  FixtureServer srv;
  auto f = srv.add_file("/dir/a b.bin", "payload");
  EXPECT_EQ(f.url, srv.url("/dir/a b.bin"));
  EXPECT_EQ(f.sha1, sha1_hex("payload"));
  EXPECT_EQ(f.size, 7u);
  srv.add_handler("/h", [](const RecordedRequest& r) {
    return FixtureReply{202, "got " + r.body, "text/plain", {{"X-Seen", r.header("x-token")}}};
  });
  http::Client client;
  // The path needs decoding to match its route, while the query holds an escape that must survive
  // untouched in target.
  auto a = client.get(srv.url("/dir/a%20b.bin?x=%2F&y"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body, "payload");
  auto h = client.send({"POST", srv.url("/h"), {{"X-Token", "t"}}, "body"});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 202);
  EXPECT_EQ(h->body, "got body");
  EXPECT_EQ(h->header("X-Seen"), "t");
  EXPECT_EQ(client.get(srv.url("/nothing"))->status, 404);

  auto log = srv.requests();
  // The request without a route is logged as well, which makes three.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].target, "/dir/a%20b.bin?x=%2F&y");
  EXPECT_EQ(log[0].path, "/dir/a b.bin");
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].body, "body");
  EXPECT_EQ(srv.count("/dir/a b.bin"), 1u);
  srv.clear_log();
  EXPECT_TRUE(srv.requests().empty());
}

TEST(FixtureServer, FaultsPerRoute) {
  FixtureServer srv;
  srv.add_file("/f", std::string(5000, 'x'));
  http::Client client;
  srv.set_status("/f", 500);
  EXPECT_EQ(client.get(srv.url("/f"))->status, 500);
  srv.clear_faults("/f");
  srv.cut_body("/f", 100);
  // 5000 bytes are announced and the connection closes after 100, so the client must report a
  // failure rather than return a short body.
  EXPECT_FALSE(client.get(srv.url("/f")));
  srv.clear_faults("/f");
  // Five pieces of 1000 bytes; the pauses must not change the content.
  srv.slow_body("/f", 1000, std::chrono::milliseconds(1));
  EXPECT_EQ(client.get(srv.url("/f"))->body.size(), 5000u);
  srv.add_redirect("/r", "/f", 301);
  auto r = client.get(srv.url("/r"));
  EXPECT_EQ(r->url, srv.url("/f"));
  // The 500, the cut, the slow body and the redirect's target make four; a client that retried the
  // cut transfer would break this count.
  EXPECT_EQ(srv.count("/f"), 4u);
}

TEST(FixtureServer, CountsPeakConcurrencyPerPrefix) {
  FixtureServer srv;
  // Holds each request open long enough for the parallel ones to overlap.
  srv.set_delay(std::chrono::milliseconds(30));
  for (int i = 0; i < 6; ++i) srv.add_file("/a/" + std::to_string(i), "x");
  srv.add_file("/b/0", "y");
  http::Client client;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] { (void)client.get(srv.url("/a/" + std::to_string(i))); });
  for (auto& t : threads) t.join();
  (void)client.get(srv.url("/b/0"));
  // Six requests that each take 30 ms, started together, overlap at least in part.
  EXPECT_GE(srv.peak_concurrency("/a/"), 2u);
  EXPECT_LE(srv.peak_concurrency("/a/"), 6u);
  // Sent after the threads are joined, and the prefix keeps the earlier requests out of the sum.
  EXPECT_EQ(srv.peak_concurrency("/b/"), 1u);
  EXPECT_EQ(srv.peak_concurrency("/c/"), 0u);
}

TEST(FixtureServer, AHeldRouteAnswersOnlyOnceReleased) {
  FixtureServer srv;
  srv.add_file("/step", "first");
  srv.hold("/step");
  http::Client client;
  std::optional<std::string> body;
  // The get blocks until the release, so it needs its own thread.
  std::thread t([&] {
    auto r = client.get(srv.url("/step"));
    if (r) body = r->body;
  });
  // Without this wait the request could arrive after the replacement, and the test would pass
  // without a route being reread.
  ASSERT_TRUE(testing_support::wait_until([&] { return srv.held("/step") == 1; }));
  srv.add_file("/step", "second");  // a held request gets the route as it is at the release
  srv.release("/step");
  // body is written by the other thread without a lock, so it may be read only after the join.
  t.join();
  EXPECT_EQ(body, std::optional<std::string>("second"));
  EXPECT_EQ(srv.held("/step"), 0u);
  // A server that ends lets its held requests go.
  auto ending = std::make_unique<FixtureServer>();
  ending->add_file("/x", "x");
  ending->hold("/x");
  // The URL is copied into the thread because the server object is destroyed while the request is
  // pending. Its result is ignored: only the return of the call matters.
  std::thread u([&, url = ending->url("/x")] { (void)client.get(url); });
  ASSERT_TRUE(testing_support::wait_until([&] { return ending->held("/x") == 1; }));
  // Would hang here if the destructor did not wake the held request before joining the server's
  // thread.
  ending.reset();
  u.join();
}
