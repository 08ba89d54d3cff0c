// The Modrinth version lookup against a loopback service: the request on the wire, its own
// User-Agent, and what each kind of answer gives.
#include "mods/modrinth.hpp"

#include <gtest/gtest.h>

#include "support/fixture_server.hpp"

using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::RecordedRequest;

namespace {

// A lookup needs the server, the endpoints that lead to it and a client. Members are destroyed in
// reverse order, so the client goes before the server it talked to. The User-Agent the tests
// expect is put together from app_id and pack_host_name.
struct Env {
  FixtureServer srv;
  Endpoints endpoints;
  http::Client client;
  Env() {
    endpoints.modrinth_api = srv.url("/modrinth");
    endpoints.pack_host_name = "packs.zarvi.example";
    endpoints.app_id = "example.zarvi.launcher";
  }
  // Every request path under /modrinth answers `status` with `body`.
  void answer(const std::string& path, int status, const std::string& body) {
    // Status and body are captured by value, because the handler runs after this function has
    // returned.
    srv.add_handler("/modrinth" + path, [status, body](const RecordedRequest&) {
      return FixtureReply(status, body, "application/json");
    });
  }
};

// The primary file is deliberately the second one, so code that simply takes the first gives a
// wrong answer. The second also has no sha512, which must not make the record invalid.
const char* kVersion = R"({"id":"v1","project_id":"P1","version_number":"1.0.0","files":[
  {"hashes":{"sha1":"aa","sha512":"bb"},"url":"u1","filename":"a.jar","primary":false},
  {"hashes":{"sha1":"cc"},"url":"u2","filename":"b.jar","primary":true}]})";

// The brackets and quotes around each value belong to the query's fixed form: the brackets are
// sent as they are, the quotes as %22. Everything inside a value is escaped except letters, digits
// and "-._~".
TEST(ModrinthLookup, RequestLineAndUserAgent) {
  struct Case {
    std::string project, loader, version, target;
  };
  // In the last row the loader's own quote, bracket, ampersand and equals sign become %22, %5D,
  // %26 and %3D, so the server still sees one loader and one game version. In the second row the
  // slash becomes %2F and the project stays a single path segment.
  const Case cases[] = {
      {"sodium", "fabric", "1.20.1",
       "/modrinth/v2/project/sodium/version?loaders=[%22fabric%22]&game_versions=[%221.20.1%22]"},
      {"a b/c", "quilt", "1.19.4",
       "/modrinth/v2/project/a%20b%2Fc/version?loaders=[%22quilt%22]&game_versions=[%221.19.4%22]"},
      {"Az09-._~", "forge", "23w31a",
       "/modrinth/v2/project/Az09-._~/version?loaders=[%22forge%22]&game_versions=[%2223w31a%22]"},
      // A value meant to travel as it is still cannot add a key or cut the query.
      {"x", "fabric\"]&game_versions=[\"1.8", "1.20 #+",
       "/modrinth/v2/project/x/version?loaders=[%22fabric%22%5D%26game_versions%3D%5B%221.8%22]"
       "&game_versions=[%221.20%20%23%2B%22]"},
  };
  for (const auto& c : cases) {
    Env env;
    env.srv.add_handler("/modrinth/v2/project/" + c.project + "/version",
                        [](const RecordedRequest&) { return FixtureReply(200, "[]"); });
    auto r = mods::find_modrinth_version(env.client, env.endpoints, c.project, c.loader, c.version);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // An empty array is a successful lookup that found nothing: the result is ok and the optional
    // inside it is empty.
    EXPECT_FALSE(r->has_value());
    auto reqs = env.srv.requests();
    // One lookup sends one request. The check also has to stop the test here, since the lines
    // below index the first element.
    ASSERT_EQ(reqs.size(), 1u) << c.project;
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, c.target);
    EXPECT_EQ(reqs[0].header("User-Agent"), "example.zarvi.launcher/0.6 (packs.zarvi.example)");
  }
}

// Once the server has answered, the lookup is ok whatever the answer was; a bad status or an
// unusable body only means that no version was found. The first version in the array wins. The
// array is parsed whole, so one faulty record after a valid one leaves no result at all.
TEST(ModrinthLookup, WhatEachAnswerGives) {
  const std::string second = R"({"id":"v2","project_id":"P1","version_number":"0.9","files":[]})";
  // The cut has a default, so only the row that needs a broken body names it.
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::optional<std::string> id;  // the version found
    size_t cut = 0;                 // the body breaks off after this many bytes (0: whole)
  };
  const Case cases[] = {
      {"first of two", 200, std::string("[") + kVersion + "," + second + "]", "v1"},
      {"array form of the records", 200, R"([["v3","P","1",[[["ab"],"u","f.jar",true]]]])", "v3"},
      {"empty array", 200, "[]", std::nullopt},
      {"404", 404, std::string("[") + kVersion + "]", std::nullopt},
      {"302 without location counts as no 2xx", 302, "[]", std::nullopt},
      {"500", 500, "oops", std::nullopt},
      {"not JSON", 200, "<html>", std::nullopt},
      {"an object", 200, R"({"error":"x"})", std::nullopt},
      {"an empty body", 200, "", std::nullopt},
      {"one file lacks primary", 200,
       std::string("[") + kVersion + R"(,{"id":"v","project_id":"p","version_number":"1",
         "files":[{"hashes":{"sha1":"a"},"url":"u","filename":"f"}]}])",
       std::nullopt},
      {"a key given twice", 200,
       R"([{"id":"a","id":"b","project_id":"p","version_number":"1","files":[]}])", std::nullopt},
      // The answer came, but its body cannot be read whole: no result, not an error.
      {"a body that breaks off", 200, std::string("[") + kVersion + "]", std::nullopt, 20},
  };
  // A new server for each row keeps the handler and the cut of one row from reaching the next.
  for (const auto& c : cases) {
    Env env;
    env.answer("/v2/project/m/version", c.status, c.body);
    // The cut is registered under the full path, whereas answer adds the "/modrinth" prefix
    // itself.
    if (c.cut) env.srv.cut_body("/modrinth/v2/project/m/version", c.cut);
    auto r = mods::find_modrinth_version(env.client, env.endpoints, "m", "fabric", "1.20.1");
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().text();
    // This has to be an ASSERT: the id is read through the optional just below.
    ASSERT_EQ(r->has_value(), c.id.has_value()) << c.what;
    if (c.id) {
      EXPECT_EQ((*r)->id, *c.id) << c.what;
    }
  }
}

TEST(ModrinthLookup, RecordsAndPrimaryFile) {
  Env env;
  env.answer("/v2/project/m/version", 200, std::string("[") + kVersion + "]");
  auto r = mods::find_modrinth_version(env.client, env.endpoints, "m", "fabric", "1.20.1");
  ASSERT_TRUE(r.ok() && r->has_value());
  // The first star opens the result, the second the optional in it. v is a reference into r, so r
  // must stay alive and unchanged while v is used.
  const auto& v = **r;
  EXPECT_EQ(v.project_id, "P1");
  EXPECT_EQ(v.version_number, "1.0.0");
  ASSERT_EQ(v.files.size(), 2u);
  const auto* f = mods::primary_file(v);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->filename.text(), "b.jar");
  EXPECT_EQ(f->hashes.sha1, "cc");
  EXPECT_EQ(f->url, "u2");
  // With no file marked primary the answer is null, not the first file, so callers must check the
  // pointer before using it.
  mods::ModrinthVersionLite none{"i", "p", "1", {{{"a"}, "u", "f", false}}};
  EXPECT_EQ(mods::primary_file(none), nullptr);
}

// Without any answer the lookup is an error of kind Http, unlike a 404 or 500, which counts as
// nothing found.
TEST(ModrinthLookup, NoConnectionIsAnHttpError) {
  Endpoints e;
  // The server lives just long enough to supply a port number. Once it is gone nothing is expected
  // to listen there, so the connection fails at once without leaving the machine.
  int port;
  {
    FixtureServer gone;
    port = gone.port();
  }
  e.modrinth_api = "http://127.0.0.1:" + std::to_string(port);
  http::Client client;
  auto r = mods::find_modrinth_version(client, e, "m", "fabric", "1.20.1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http);
  // rfind with position 0 tests for a prefix. The port differs from run to run, so the text is
  // compared only up to it.
  EXPECT_EQ(r.error().text().rfind("http: error sending request for url (http://127.0.0.1:", 0), 0u)
      << r.error().text();
}

// The project lookup returns a plain optional, so a 404, broken JSON and a missing title look
// alike to the caller. The title is required; an icon that is null and one that is absent both
// give an empty optional.
TEST(ModrinthProject, TitleIconAndFailures) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::optional<std::string> title, icon;
  };
  const Case cases[] = {
      {"full", 200, R"({"title":"Sodium","icon_url":"https://i/x.png","slug":"s"})", "Sodium",
       "https://i/x.png"},
      {"null icon", 200, R"({"title":"T","icon_url":null})", "T", std::nullopt},
      {"no icon", 200, R"({"title":"T"})", "T", std::nullopt},
      {"no title", 200, R"({"icon_url":"x"})", std::nullopt, std::nullopt},
      {"404", 404, R"({"title":"T"})", std::nullopt, std::nullopt},
      {"not JSON", 200, "nope", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Env env;
    // The handler is registered under the name with its space, while the target checked below is
    // the escaped form that was sent.
    env.answer("/v2/project/A B", c.status, c.body);
    auto p = mods::fetch_modrinth_project(env.client, env.endpoints, "A B");
    auto reqs = env.srv.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].target, "/modrinth/v2/project/A%20B");
    EXPECT_EQ(reqs[0].header("User-Agent"), "example.zarvi.launcher/0.6 (packs.zarvi.example)");
    ASSERT_EQ(p.has_value(), c.title.has_value()) << c.what;
    // Rows that expect nothing end here, after their request has been checked.
    if (!p) continue;
    EXPECT_EQ(p->title, *c.title);
    EXPECT_EQ(p->icon_url, c.icon) << c.what;
  }
}

// Vanilla has no mod loader, so its searches use Fabric's name. The function gives C strings, and
// EXPECT_STREQ compares their text where EXPECT_EQ would compare pointers.
TEST(ModrinthLoaderName, VanillaAsksForFabric) {
  EXPECT_STREQ(mods::modrinth_loader_name(Loader::Vanilla), "fabric");
  EXPECT_STREQ(mods::modrinth_loader_name(Loader::Fabric), "fabric");
  EXPECT_STREQ(mods::modrinth_loader_name(Loader::Forge), "forge");
  EXPECT_STREQ(mods::modrinth_loader_name(Loader::Quilt), "quilt");
  EXPECT_STREQ(mods::modrinth_loader_name(Loader::NeoForge), "neoforge");
}

}  // namespace
