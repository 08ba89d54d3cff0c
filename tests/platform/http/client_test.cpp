// The HTTP client: status errors with their reason texts, what goes on the wire, redirects and
// the protocols it takes, bad and unreachable addresses, decoding, streaming, one client shared by
// many requests; and its time and size limits: a trickling server ends a document and a file
// transfer with an http: error, and a document may not grow past its cap.
#include "platform/http/client.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "config/version.hpp"
#include "core/sha1.hpp"
#include "platform/download_engine.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::RecordedRequest;
using testing_support::TempDir;

namespace {

// Byte i depends only on i: byte 0 is 'a', byte 1 is 'h', and byte 13 is (91 + 1) % 26 = 14, so
// 'o'. The i / 13 term breaks the 26-byte cycle that i * 7 alone would give. The text repeats only
// after 169 bytes, so a dropped or swapped piece shows when a whole body is compared, unless the
// shift is a multiple of 169.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

// Limits small enough for a test; the rules are the same as with the defaults.
http::ClientOptions quick_limits() {
  // Fields not set here, such as max_file_bytes, keep their defaults. A document gets 800 ms and
  // 4096 bytes; a file transfer has to bring 1000 bytes per window of one second.
  http::ClientOptions o;
  o.document_timeout = std::chrono::milliseconds(800);
  o.max_document_bytes = 4096;
  o.min_transfer_bytes = 1000;
  o.min_transfer_window = std::chrono::seconds(1);
  return o;
}

}  // namespace

// A reply with an error status is still a successful get(); only error_for_status() turns it into
// an error. The table pins the edges of the range: 399 and 600 pass, 400 and 499 read as client
// errors, 500 and 599 as server errors, with a fixed text where a code has no phrase.
TEST(HttpClient, StatusErrorsNameStatusAndAddress) {
  FixtureServer srv;
  struct Case {
    int status;
    std::string error;  // empty: no error
  } cases[] = {
      {200, ""},
      {204, ""},
      {304, ""},
      {399, ""},
      {400, "HTTP status client error (400 Bad Request) for url (URL)"},
      {404, "HTTP status client error (404 Not Found) for url (URL)"},
      {429, "HTTP status client error (429 Too Many Requests) for url (URL)"},
      {499, "HTTP status client error (499 <unknown status code>) for url (URL)"},
      {500, "HTTP status server error (500 Internal Server Error) for url (URL)"},
      {503, "HTTP status server error (503 Service Unavailable) for url (URL)"},
      {599, "HTTP status server error (599 <unknown status code>) for url (URL)"},
      {600, ""},
  };
  http::Client client;
  for (const auto& c : cases) {
    std::string path = "/s" + std::to_string(c.status);
    // The handler holds c by reference. That works because get() finishes within the same loop
    // pass and no two cases share a path.
    srv.add_handler(path, [&](const RecordedRequest&) { return FixtureReply{c.status, "body"}; });
    auto r = client.get(srv.url(path) + "?q=1");
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->status, c.status);
    auto st = r->error_for_status();
    if (c.error.empty()) {
      EXPECT_TRUE(st) << c.status;
    } else {
      ASSERT_FALSE(st) << c.status;
      std::string want = c.error;
      // The search is case sensitive, so it skips the lowercase "url" and hits the placeholder.
      // For 404 the address then ends in "/s404?q=1", so the query has to stay in the reported
      // text.
      want.replace(want.find("URL"), 3, srv.url(path) + "?q=1");
      EXPECT_EQ(st.error().kind(), LauncherError::Kind::Http);
      EXPECT_EQ(st.error().text(), "http: " + want);
    }
  }
}

TEST(HttpClient, SendsMethodHeadersBodyAndUserAgent) {
  FixtureServer srv;
  srv.add_handler("/echo", [](const RecordedRequest& r) {
    return FixtureReply{201, r.method + " " + r.body, "text/plain", {{"X-Answer", "42"}}};
  });
  http::Client client(http::ClientOptions{config::kUserAgent});
  struct Case {
    std::string method, body;
  } cases[] = {{"GET", ""}, {"POST", "a=1&b=2"}, {"PUT", "{\"x\":1}"}, {"DELETE", ""}};
  for (const auto& c : cases) {
    // The address already holds "%20". It must arrive as written, neither decoded to a space nor
    // encoded again to "%2520".
    http::Request req{
        c.method, srv.url("/echo?k=v%20w"), {{"Authorization", "Bearer tok"}}, c.body};
    auto r = client.send(req);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, c.method + " " + c.body);
    // The handler set "X-Answer", so names match without regard to case. It did not set
    // Access-Control-Allow-Origin, which comes from the fixture server itself. An absent header
    // reads as an empty string, not as an error.
    EXPECT_EQ(r->header("x-answer"), "42");
    EXPECT_EQ(r->header("ACCESS-CONTROL-ALLOW-ORIGIN"), "*");
    EXPECT_EQ(r->header("missing"), "");
  }
  auto log = srv.requests();
  ASSERT_EQ(log.size(), 4u);
  // The requests went out one after another, so log entry i belongs to cases[i].
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].method, cases[i].method);
    EXPECT_EQ(log[i].target, "/echo?k=v%20w");
    EXPECT_EQ(log[i].body, cases[i].body);
    EXPECT_EQ(log[i].header("User-Agent"), config::kUserAgent);
    EXPECT_EQ(log[i].header("Authorization"), "Bearer tok");
    // The client must add neither Expect nor Cookie on its own, also when the request has a body.
    EXPECT_EQ(log[i].header("Expect"), "");
    EXPECT_EQ(log[i].header("Cookie"), "");
  }
}

TEST(HttpClient, FollowsUpToTenRedirects) {
  FixtureServer srv;
  srv.add_file("/final", "done");
  // /r0 points at /final and /rN at /r(N-1), so /r9 takes ten redirects and /r10 takes eleven, one
  // past the limit. /r0 sends an absolute address and the others a bare path, with 302 on even and
  // 301 on odd numbers, so both forms and both codes are followed on the way.
  for (int i = 0; i < 11; ++i)
    srv.add_redirect("/r" + std::to_string(i),
                     i == 0 ? srv.url("/final") : "/r" + std::to_string(i - 1), i % 2 ? 301 : 302);
  http::Client client;
  auto ten = client.get(srv.url("/r9"));
  ASSERT_TRUE(ten) << ten.error().text();
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "done");
  // The response carries the address that finally answered, not the one asked for.
  EXPECT_EQ(ten->url, srv.url("/final"));

  auto eleven = client.get(srv.url("/r10"));
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().kind(), LauncherError::Kind::Http);
  // The error names the address the caller passed in, not the hop at which the client gave up.
  EXPECT_TRUE(eleven.error().payload().starts_with("error sending request for url (" +
                                                   srv.url("/r10") + "): "))
      << eleven.error().payload();
}

TEST(HttpClient, RefusesOtherProtocolsAlsoOnRedirects) {
  testing_support::TempDir dir;
  testing_support::write_text(dir.path() / "secret", "secret");
  FixtureServer srv;
  srv.add_redirect("/to-file", "file://" + (dir.path() / "secret").string());
  srv.add_redirect("/to-ftp", "ftp://127.0.0.1:1/x");
  http::Client client;
  // The first two addresses reach the forbidden protocol through an http redirect, the last two
  // name it directly. Both ways must give the same kind of error, with the address the caller
  // asked for.
  std::vector<std::string> urls = {srv.url("/to-file"), srv.url("/to-ftp"),
                                   "file://" + (dir.path() / "secret").string(),
                                   "ftp://127.0.0.1:1/x"};
  for (const auto& url : urls) {
    auto r = client.get(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http);
    EXPECT_TRUE(r.error().payload().starts_with("error sending request for url (" + url + "): "))
        << r.error().payload();
    EXPECT_EQ(r.error().payload().find("secret\n"), std::string::npos);
  }
}

// The server does have /a.jar. A client that passed the address on as a C string would cut it at
// the NUL, fetch that file and report success for an address nobody asked for.
TEST(HttpClient, AnAddressWithANulByteIsRefusedWhole) {
  FixtureServer srv;
  srv.add_file("/a.jar", "the file before the NUL byte");
  testing_support::TempDir dir;
  http::Client client;
  // The NUL is added as a one-character string, because a "\0" literal converted from a char
  // pointer would end before it and add nothing.
  const std::string url = srv.url("/a.jar") + std::string(1, '\0') + "/../b.jar";
  const std::string error = "http: error sending request for url (" + url +
                            "): URL using bad/illegal format or missing URL";
  // The three ways to fetch return different result types. Each lambda reduces its own to a
  // Status, so one loop can compare the error text, which holds the full address with the NUL in
  // it.
  struct Case {
    std::string name;
    std::function<Status()> fetch;
  } cases[] = {
      {"document",
       [&]() -> Status {
         auto r = client.get(url);
         if (!r) return std::move(r).error();
         return {};
       }},
      {"stream",
       [&]() -> Status {
         auto r = client.stream(
             {"GET", url, {}, {}}, [](long, const http::Headers&) { return true; },
             [](std::string_view) { return true; });
         if (!r) return std::move(r).error();
         return {};
       }},
      {"file",
       [&] {
         // Size and hash stay empty, so only the address can make this job fail.
         return platform::download(client, {url, dir.path() / "a.jar", {}, {}, {}, {}, {}});
       }},
  };
  for (const auto& c : cases) {
    Status st = c.fetch();
    ASSERT_FALSE(st) << c.name;
    EXPECT_EQ(st.error().text(), error) << c.name;
  }
  // The check is also available without a request. The empty log shows that the refusal comes
  // before anything is sent, and no target file may be left behind.
  EXPECT_FALSE(http::check_url(url));
  EXPECT_TRUE(srv.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.jar"));
}

TEST(HttpClient, ConnectionRefusedNamesTheAddress) {
  std::string url;
  {
    // The server lives only in this block. Once it is destroyed, nothing listens on the port that
    // the saved address still names, so the connection is refused.
    FixtureServer srv;
    url = srv.url("/gone");
  }
  http::Client client;
  auto r = client.get(url);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with("http: error sending request for url (" + url + "): "))
      << r.error().text();
}

TEST(HttpClient, DecodingErrorText) {
  FixtureServer srv;
  srv.add_json("/good", "\"text\"");
  srv.add_json("/bad", "{not json");
  http::Client client;
  auto good = client.get(srv.url("/good"));
  ASSERT_TRUE(good);
  // The body is the six characters "text" with its quotes; parsing removes them.
  EXPECT_EQ(*good->json<std::string>(), "text");
  auto bad = client.get(srv.url("/bad"));
  ASSERT_TRUE(bad);
  // Fetching malformed JSON succeeds; the error appears only when the body is parsed, and its text
  // carries no address.
  auto v = bad->json<std::string>();
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().text(), "http: error decoding response body");
}

TEST(HttpClient, StreamDeliversHeadersBeforeChunks) {
  FixtureServer srv;
  std::string body = pattern(200000);
  srv.add_file("/big", body);
  // The 200000 bytes go out in pieces of 30000 with a pause of 1 ms, so the client cannot receive
  // them in one go.
  srv.slow_body("/big", 30000, std::chrono::milliseconds(1));
  srv.add_file("/empty", "");
  http::Client client;
  // The empty file is the edge case: the header callback must still run once, with a
  // Content-Length of 0, although no data follows.
  for (std::string path : {"/big", "/empty"}) {
    std::vector<std::string> order;
    std::string got;
    long seen_status = 0;
    std::string length;
    auto r = client.stream(
        http::Request{"GET", srv.url(path), {}, {}},
        [&](long status, const http::Headers& headers) {
          order.push_back("headers");
          seen_status = status;
          // This compares the name exactly as it was sent, unlike Response::header().
          for (const auto& [k, v] : headers)
            if (k == "Content-Length") length = v;
          return true;
        },
        [&](std::string_view chunk) {
          order.push_back("chunk");
          got.append(chunk);
          return true;
        });
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(*r, 200);
    EXPECT_EQ(seen_status, 200);
    std::string want = path == "/big" ? body : "";
    EXPECT_EQ(length, std::to_string(want.size()));
    EXPECT_EQ(got, want);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order[0], "headers");
    EXPECT_EQ(std::count(order.begin(), order.end(), "headers"), 1);
    if (path == "/big") {
      // More than two entries means the headers and at least two chunks, so the body was passed on
      // as it arrived and not collected first.
      EXPECT_GT(order.size(), 2u);
    }
  }
}

TEST(HttpClient, StreamAfterRedirectsSeesTheLastHeaders) {
  FixtureServer srv;
  srv.add_handler("/final", [](const RecordedRequest&) {
    return FixtureReply{200, "end", "text/plain", {{"X-Final", "yes"}}};
  });
  // /hop1 leads to /hop2 and that to /final, with two different redirect codes. The caller should
  // see only the last reply.
  srv.add_redirect("/hop2", "/final", 307);
  srv.add_redirect("/hop1", "/hop2", 302);
  http::Client client;
  long status = 0;
  http::Headers seen;
  std::string got;
  auto r = client.stream(
      http::Request{"GET", srv.url("/hop1"), {}, {}},
      [&](long s, const http::Headers& h) {
        // The assignments overwrite what an earlier call stored, while got appends, so body text
        // from a redirect would show up in the comparison with "end".
        status = s;
        seen = h;
        return true;
      },
      [&](std::string_view c) {
        got.append(c);
        return true;
      });
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(got, "end");
  // This response never came from a request; it only lends its header lookup to the collected
  // list. A Location here would mean that headers of a redirect had leaked into those of the final
  // reply.
  http::Response view;
  view.headers = seen;
  EXPECT_EQ(view.header("X-Final"), "yes");
  EXPECT_EQ(view.header("Location"), "");
}

TEST(HttpClient, ShortBodyIsAnError) {
  FixtureServer srv;
  srv.add_file("/cut", pattern(100000));
  // The connection delivers 40000 of the 100000 bytes. get() must then return an error rather than
  // the part it received.
  srv.cut_body("/cut", 40000);
  http::Client client;
  auto sent = client.get(srv.url("/cut"));
  ASSERT_FALSE(sent);
  EXPECT_TRUE(sent.error().text().starts_with("http: error reading response body for url (" +
                                              srv.url("/cut") + "): "))
      << sent.error().text();

  // With stream() the chunks reach the callback before the break is noticed, so a caller may
  // already hold up to 40000 bytes. It has to check the result before it relies on them.
  std::size_t received = 0;
  auto streamed = client.stream(
      http::Request{"GET", srv.url("/cut"), {}, {}},
      [](long, const http::Headers&) { return true; },
      [&](std::string_view c) {
        received += c.size();
        return true;
      });
  ASSERT_FALSE(streamed);
  EXPECT_EQ(streamed.error().kind(), LauncherError::Kind::Http);
  EXPECT_LE(received, 40000u);
}

TEST(HttpClient, CallbackCanAbortTheStream) {
  FixtureServer srv;
  srv.add_file("/x", pattern(300000));
  http::Client client;
  // Returning false from either callback ends the stream, and the caller gets an Http error, not a
  // success with a short body. A stop at the headers lets no chunk through; a stop at the first
  // chunk must prevent a second call, so the count is exactly 1.
  for (bool stop_at_headers : {true, false}) {
    int chunks = 0;
    auto r = client.stream(
        http::Request{"GET", srv.url("/x"), {}, {}},
        [&](long, const http::Headers&) { return !stop_at_headers; },
        [&](std::string_view) {
          ++chunks;
          return false;
        });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http);
    EXPECT_EQ(chunks, stop_at_headers ? 0 : 1);
  }
}

TEST(HttpClient, ConcurrentRequestsShareOneClient) {
  FixtureServer srv;
  std::vector<std::string> bodies;
  for (int i = 0; i < 8; ++i) {
    // The sizes run from 1000 to 36000 bytes, so replies mixed up between threads differ in length
    // as well as in content.
    bodies.push_back(pattern(1000 + i * 5000));
    srv.add_file("/f" + std::to_string(i), bodies.back());
  }
  http::Client client;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        // Thread t starts at file t and moves on by one per round, so threads in the same round
        // ask for different files. Eight threads with 20 requests each make the 160 good replies
        // expected below.
        int i = (t + k) % 8;
        auto r = client.get(srv.url("/f" + std::to_string(i)));
        if (r && r->body == bodies[i]) ++good;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 160);
}

TEST(HttpLimits, DefaultsAreTheHouseRules) {
  // A default-constructed options object must carry these values; 64ull << 20 is 67108864 bytes
  // and 1ull << 30 is 1073741824 bytes.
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
  // One byte every 400 ms: the 402-byte body would need about 160 s, but the document limit is 800
  // ms. Data keeps arriving, so a limit on silence alone would not end this.
  srv.slow_body("/slow.json", 1, std::chrono::milliseconds(400));
  http::Client client(quick_limits());
  auto r = client.get(doc.url);
  ASSERT_FALSE(r);
  EXPECT_TRUE(
      r.error().text().starts_with("http: error reading response body for url (" + doc.url + "): "))
      << r.error().text();

  TempDir dir;
  auto file = srv.add_file("/slow.bin", std::string(400, 'x'));
  srv.slow_body("/slow.bin", 1, std::chrono::milliseconds(400));
  // The third field, the size, stays empty, so the job cannot fail for a wrong length. Two or
  // three bytes arrive per second where 1000 are required, and that ends it.
  platform::DownloadJob job{file.url, dir.path() / "slow.bin", {}, file.sha1, {}, {}, {}};
  Status st = platform::download(client, job);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().text().starts_with("http: error reading response body for url (" +
                                            file.url + "): "))
      << st.error().text();
  EXPECT_FALSE(fs::exists(dir.path() / "slow.bin"));
  // The partial file takes the target's name with its extension replaced by .part. A failed
  // transfer must leave neither file.
  EXPECT_FALSE(fs::exists(dir.path() / "slow.part"));
}

TEST(HttpLimits, ADocumentLargerThanItsCapIsRefused) {
  FixtureServer srv;
  // With its brackets the large body has 8002 bytes, over the cap of 4096; the other has 4002 and
  // passes.
  auto big = srv.add_json("/big.json", "[" + std::string(8000, ' ') + "]");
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

TEST(HttpLimits, EndlessAndShortDocumentsAreRefused) {
  FixtureServer srv;
  http::Client client(quick_limits());
  // The short case announces 3000 bytes but has a body of 1002. Its expected error is empty, so
  // only the common beginning of the message is compared.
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
    // The path gets an ordinary document first, and the fault is then laid over it.
    srv.add_json(c.path, "[" + std::string(1000, ' ') + "]");
    c.fault(c.path);
    auto r = client.get(srv.url(c.path));
    ASSERT_FALSE(r) << c.path;
    const std::string head =
        "http: error reading response body for url (" + srv.url(c.path) + "): ";
    EXPECT_TRUE(r.error().text().starts_with(head + c.error)) << r.error().text();
  }
}
