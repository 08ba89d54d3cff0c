// The transfer limits: a trickling server ends a document and a file transfer with an http:
// error, a document may not grow past its cap, and a file body may not run past its known size.
#include <gtest/gtest.h>

#include "platform/download_engine.hpp"
#include "platform/http/client.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::FixtureServer;
using testing_support::TempDir;

namespace {

// Limits small enough for a test; the rules are the same as with the defaults.
http::ClientOptions quick_limits() {
  http::ClientOptions o;
  o.document_timeout = std::chrono::milliseconds(800);
  o.max_document_bytes = 4096;
  o.min_transfer_bytes = 1000;
  o.min_transfer_window = std::chrono::seconds(1);
  return o;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

TEST(HttpLimits, DefaultsAreTheHouseRules) {
  http::ClientOptions o;
  EXPECT_EQ(o.document_timeout, std::chrono::seconds(60));
  EXPECT_EQ(o.max_document_bytes, 64ull << 20);
  EXPECT_EQ(o.min_transfer_bytes, 1000u);
  EXPECT_EQ(o.min_transfer_window, std::chrono::seconds(30));
}

TEST(HttpLimits, ATricklingServerEndsADocumentAndAFileTransfer) {
  FixtureServer srv;
  // 2.5 bytes a second: the whole body would take minutes.
  auto doc = srv.add_json("/slow.json", std::string(400, ' ') + "{}");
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
  platform::DownloadJob job{file.url, dir.path() / "slow.bin", {}, file.sha1, {}, {}, {}};
  Status st = platform::download(client, job);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(starts_with(st.error().text(),
                          "http: error reading response body for url (" + file.url + "): "))
      << st.error().text();
  EXPECT_FALSE(fs::exists(dir.path() / "slow.bin"));
  EXPECT_FALSE(fs::exists(dir.path() / "slow.part"));
}

TEST(HttpLimits, ADocumentLargerThanItsCapIsRefused) {
  FixtureServer srv;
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

TEST(HttpLimits, AFileBodyThatRunsPastItsKnownSizeStops) {
  FixtureServer srv;
  TempDir dir;
  auto f = srv.add_file("/client.jar", std::string(200000, 'j'));
  http::Client client;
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

}  // namespace
