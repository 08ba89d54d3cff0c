// The manifest: its reading rules, then the version list command and the manifest lookup, against
// a loopback manifest.
#include <gtest/gtest.h>

#include "config/version.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"
#include "versions/manifest.hpp"

using namespace testing_support;

namespace {

const char* kManifestPath = "/meta/mc/game/version_manifest_v2.json";

// The entries differ on purpose: some have no times, one has an unknown member, two have old
// types, and the id 1.20.1 stands twice with different addresses, so that order and first match
// can be told apart.
const char* kManifest = R"({
  "latest": {"release": "1.20.1", "snapshot": "23w31a", "unused": true},
  "versions": [
    {"id": "23w31a", "type": "snapshot", "url": "u1", "time": "t1", "releaseTime": "r1", "sha1": "s1"},
    {"id": "1.20.1", "type": "release", "url": "u2", "sha1": "s2", "extra": {"nested": [1]}},
    {"id": "b1.7.3", "type": "old_beta", "url": "u3", "time": "t3", "releaseTime": "r3", "sha1": "s3"},
    {"id": "a1.0.4", "type": "old_alpha", "url": "u4", "time": "t4", "releaseTime": "r4", "sha1": "s4"},
    {"id": "1.20.1", "type": "snapshot", "url": "second", "sha1": "s5"}
  ]
})";

struct Fixture {
  FixtureServer srv;
  StateDir dir;
  Fixture() {
    Endpoints e;
    e.mojang_meta = srv.url("/meta");
    EXPECT_TRUE(dir.start(e));
  }
};

}  // namespace

TEST(ListVersions, FiltersByTypeInDocumentOrder) {
  Fixture f;
  f.srv.add_json(kManifestPath, kManifest);
  auto releases = call(f.dir.state(), "list_versions", R"({"includeSnapshots": false})");
  ASSERT_TRUE(releases.ok) << releases.json;
  EXPECT_EQ(
      releases.json,
      R"([{"id":"1.20.1","type":"release","url":"u2","time":"","releaseTime":"","sha1":"s2"}])");

  auto all = call(f.dir.state(), "list_versions", R"({"includeSnapshots": true})");
  ASSERT_TRUE(all.ok) << all.json;
  std::vector<std::string> ids;
  for (const auto& e : all.value())
    ids.push_back(e["id"].get<std::string>() + "/" + e["url"].get<std::string>());
  EXPECT_EQ(ids, (std::vector<std::string>{"23w31a/u1", "1.20.1/u2", "1.20.1/second"}));
  EXPECT_EQ(f.srv.count(kManifestPath), 2u);  // never cached
  EXPECT_EQ(f.srv.requests().front().header("User-Agent"), config::kUserAgent);
}

TEST(ListVersions, Failures) {
  struct Case {
    std::string body;
    int status;
    std::string error;  // the start of the rejection text
  };
  const Case cases[] = {
      {R"({"latest":{"release":"a","snapshot":"b"},"versions":[]})", 404,
       "http: HTTP status client error (404 Not Found) for url ("},
      {R"({"versions":[]})", 200, "http: error decoding response body"},
      {R"({"latest":{"release":"a","snapshot":"b"},"versions":[{"id":"x","type":"beta","url":"u","sha1":"s"}]})",
       200, "http: error decoding response body"},
      {R"({"latest":{"release":"a","snapshot":"b"},"versions":[{"id":"x","type":"release","url":"u","time":null,"sha1":"s"}]})",
       200, "http: error decoding response body"},
      {"not json", 200, "http: error decoding response body"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.srv.add_json(kManifestPath, c.body);
    if (c.status != 200) f.srv.set_status(kManifestPath, c.status);
    auto r = call(f.dir.state(), "list_versions", R"({"includeSnapshots": true})");
    ASSERT_FALSE(r.ok) << c.body;
    EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
  }
}

TEST(ListVersions, OnlyOldVersionsGiveAnEmptyList) {
  Fixture f;
  f.srv.add_json(kManifestPath, R"({"latest":{"release":"a","snapshot":"b"},"versions":[)"
                                R"({"id":"b1","type":"old_beta","url":"u","sha1":"s"},)"
                                R"({"id":"a1","type":"old_alpha","url":"u","sha1":"s"}]})");
  auto r = call(f.dir.state(), "list_versions", R"({"includeSnapshots": true})");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "[]");
}

TEST(ResolveEntry, FirstExactMatch) {
  Fixture f;
  f.srv.add_json(kManifestPath, kManifest);
  auto e =
      versions::install::resolve_entry(*f.dir.state().client, *f.dir.state().endpoints, "1.20.1");
  ASSERT_TRUE(e) << e.error().text();
  EXPECT_EQ(e->url, "u2");
  auto old =
      versions::install::resolve_entry(*f.dir.state().client, *f.dir.state().endpoints, "b1.7.3");
  ASSERT_TRUE(old);
  auto upper =
      versions::install::resolve_entry(*f.dir.state().client, *f.dir.state().endpoints, "B1.7.3");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error().text(), "version not found: B1.7.3");
}

TEST(Manifest, ReadingRules) {
  using namespace versions::manifest;
  auto m = json::from_str<VersionManifest>(
      R"({"latest":{"release":"r","snapshot":"s"},"extra":1,"versions":[)"
      R"({"id":"a","type":"release","url":"u","sha1":"x","more":[]},)"
      R"(["b","snapshot","u","t","rt","y"],)"
      R"({"id":"c","type":{"old_beta":null},"url":"u","time":"t","releaseTime":"rt","sha1":"z"}]})");
  ASSERT_TRUE(m) << m.error().text();
  ASSERT_EQ(m->versions.size(), 3u);
  EXPECT_EQ(m->versions[0].time, "");
  EXPECT_EQ(m->versions[1].release_time, "rt");
  EXPECT_EQ(m->versions[2].type, VersionType::OldBeta);
  EXPECT_EQ(json::dump_compact(m->versions[0].to_json()),
            R"({"id":"a","type":"release","url":"u","time":"","releaseTime":"","sha1":"x"})");

  const char* bad[] = {
      R"({"versions":[]})",
      R"({"latest":{"release":"r","snapshot":"s"},"versions":[{"id":"a","type":"beta","url":"u","sha1":"x"}]})",
      R"({"latest":{"release":"r","snapshot":"s"},"versions":[{"id":"a","type":"release","url":"u","time":null,"sha1":"x"}]})",
      R"({"latest":{"release":"r","snapshot":"s"},"versions":[["a","release","u","t","rt"]]})",
  };
  for (const char* doc : bad) EXPECT_FALSE(json::from_str<VersionManifest>(doc)) << doc;
}
