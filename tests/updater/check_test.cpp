/*
 * Covers reading a release manifest and the update check built on it. `check_update` fetches
 * launcher-version.json below a base address, parses it as `read_manifest` does, compares the
 * version with the running one and remembers the download address in `offers`. A failed check
 * returns an http error and leaves the earlier offer in place. The parser is tested on plain
 * strings, the check through a local server.
 */
#include "updater/check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture_server.hpp"

namespace {

using testing_support::FixtureServer;

// For a row with `ok` false the remaining fields are not compared.
struct ManifestCase {
  std::string body;
  bool ok;
  std::string version, url;
  std::optional<std::string> notes, sha256;
};

// A manifest is an object, or an array of version, url and optional notes; a fourth element fails,
// so an array cannot carry a sha256. Unknown keys are ignored, yet a repeated key fails even when
// it is unknown. A null for notes equals a missing one, and "AB12" shows that the hash is kept as
// written, with no check of length or case.
TEST(ReleaseManifest, FormsAndStrictness) {
  const std::vector<ManifestCase> cases = {
      {R"({"version":"1.0.0","url":"https://x/a","notes":"Neu"})",
       true,
       "1.0.0",
       "https://x/a",
       "Neu",
       {}},
      {R"({"version":"1.0.0","url":"https://x/a"})", true, "1.0.0", "https://x/a", {}, {}},
      {R"({"version":"1.0.0","url":"https://x/a","notes":null})",
       true,
       "1.0.0",
       "https://x/a",
       {},
       {}},
      {R"({"url":"u","version":"2","extra":[1,{}],"size":5})", true, "2", "u", {}, {}},
      {R"({"version":"2","url":"u","sha256":"AB12"})", true, "2", "u", {}, "AB12"},
      {R"(["1.1","u"])", true, "1.1", "u", {}, {}},
      {R"(["1.1","u","n"])", true, "1.1", "u", "n", {}},
      {R"(["1.1","u",null])", true, "1.1", "u", {}, {}},
      {"  {\"version\":\"1\",\"url\":\"u\"}\n", true, "1", "u", {}, {}},
      // Failures.
      {R"({"version":"1","url":"u","version":"2"})", false, "", "", {}, {}},
      {R"({"version":"1","url":"u","extra":1,"extra":2})", false, "", "", {}, {}},
      {R"({"version":1.0,"url":"u"})", false, "", "", {}, {}},
      {R"({"version":"1"})", false, "", "", {}, {}},
      {R"({"version":"1","url":"u","notes":5})", false, "", "", {}, {}},
      {R"({"version":"1","url":"u","sha256":5})", false, "", "", {}, {}},
      {R"(["1"])", false, "", "", {}, {}},
      {R"(["1","u","n","x"])", false, "", "", {}, {}},
      {R"({"version":"1","url":"u"} x)", false, "", "", {}, {}},
      {"<html><body>Wartung</body></html>", false, "", "", {}, {}},
      {"", false, "", "", {}, {}},
      {R"("1.0")", false, "", "", {}, {}},
  };
  for (const auto& c : cases) {
    auto m = updater::read_manifest(c.body);
    // ASSERT, not EXPECT: after a mismatch the code below would read a value or an error that is
    // not there.
    ASSERT_EQ(bool(m), c.ok) << c.body;
    if (!c.ok) {
      // Every bad manifest gives the same message, whether it is broken JSON, a wrong type or a
      // missing field.
      EXPECT_EQ(m.error().text(), "http: error decoding response body") << c.body;
      continue;
    }
    EXPECT_EQ(m->version, c.version) << c.body;
    EXPECT_EQ(m->url, c.url) << c.body;
    // Optionals are compared, so absent notes and empty notes count as different.
    EXPECT_EQ(m->notes, c.notes) << c.body;
    EXPECT_EQ(m->sha256, c.sha256) << c.body;
  }
}

// The JSON is compared as text, which makes the order of its fields part of the expected result.
TEST(CheckUpdate, AnswersTheInfoInOrderAndRemembersTheOffer) {
  FixtureServer srv;
  srv.add_json("/pack/launcher-version.json",
               R"({"version":"0.9.7","url":"https://dl.example/zarvi","notes":"Fixes"})");
  http::Client client;
  updater::Offers offers;
  // The base address comes without the file name; the recorded request further down shows what the
  // check appends.
  auto info = updater::check_update(client, srv.url("/pack"), "0.9.6", offers);
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(json::dump_compact(info->to_json()),
            R"({"current_version":"0.9.6","latest_version":"0.9.7","download_url":)"
            R"("https://dl.example/zarvi","notes":"Fixes","update_available":true})");
  ASSERT_TRUE(offers.last());
  EXPECT_EQ(offers.last()->url, "https://dl.example/zarvi");
  auto reqs = srv.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].target, "/pack/launcher-version.json");
  // The version in the header is the one passed in as current, not the one found in the manifest.
  EXPECT_EQ(reqs[0].header("User-Agent"), "ZarviLauncher/0.9.6");

  // The same path now answers in array form with the running version. The check still succeeds and
  // fills in the address, but reports no update, and the absent notes appear as null instead of
  // being dropped.
  srv.add_json("/pack/launcher-version.json", R"(["0.9.6","https://dl.example/same"])");
  info = updater::check_update(client, srv.url("/pack"), "0.9.6", offers);
  ASSERT_TRUE(info);
  EXPECT_EQ(json::dump_compact(info->to_json()),
            R"({"current_version":"0.9.6","latest_version":"0.9.6","download_url":)"
            R"("https://dl.example/same","notes":null,"update_available":false})");
}

// Three failures in a row: an error status, a page that is not JSON and a manifest with a repeated
// key.
TEST(CheckUpdate, FailuresAreHttpAndKeepTheLastOffer) {
  FixtureServer srv;
  http::Client client;
  updater::Offers offers;
  // Stored beforehand so there is an offer to lose; the last line of the test checks it once for
  // all three failures.
  offers.remember({"https://dl.example/earlier", {}});
  const std::string url = srv.url("/pack/launcher-version.json");

  auto r = updater::check_update(client, srv.url("/pack"), "0.9.6", offers);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "http: HTTP status client error (404 Not Found) for url (" + url + ")");

  // The page arrives with a good status, so it gets past the status check and fails at decoding.
  srv.add_file("/pack/launcher-version.json", "<html>Wartung</html>", "text/html");
  r = updater::check_update(client, srv.url("/pack"), "0.9.6", offers);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "http: error decoding response body");

  // Neither of the two addresses wins: the repeated key rejects the whole manifest before an offer
  // is stored.
  srv.add_json("/pack/launcher-version.json", R"({"version":"1","url":"u","url":"v"})");
  r = updater::check_update(client, srv.url("/pack"), "0.9.6", offers);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http);
  EXPECT_EQ(offers.last()->url, "https://dl.example/earlier");
}

}  // namespace
