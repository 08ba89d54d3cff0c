// Installing a version against a loopback Mojang: files, progress, reuse, faults, concurrency.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/sha1.hpp"
#include "platform/download_engine.hpp"
#include "support/fake_mojang.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"
#include "versions/install.hpp"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace versions::install;

namespace {

using Report = std::tuple<std::string, uint64_t, uint64_t>;

struct Recorder {
  std::mutex mu;
  std::vector<Report> reports;
  events::ProgressFn fn() {
    return [this](std::string_view stage, uint64_t current, uint64_t total) {
      std::lock_guard lk(mu);
      reports.emplace_back(std::string(stage), current, total);
    };
  }
  std::vector<Report> stage(const std::string& name) {
    std::lock_guard lk(mu);
    std::vector<Report> out;
    for (const auto& r : reports)
      if (std::get<0>(r) == name) out.push_back(r);
    return out;
  }
};

using Layout = MojangLayout;

struct Env {
  TempDir tmp;
  Paths paths{tmp.path() / "ZarviLauncher"};
  http::Client client;
};

}  // namespace

TEST(InstallVersion, FullInstallThenReadyWithoutNetwork) {
  Layout layout;
  layout.libraries = 10;
  layout.assets = 120;
  FakeMojang mojang(layout);
  Env env;
  Recorder rec;
  {
    // A client of its own, so no kept-alive connection holds the server open when it stops.
    http::Client client;
    auto meta = install_version(env.paths, client, mojang.endpoints, "1.20.1", rec.fn());
    ASSERT_TRUE(meta) << meta.error().text();
    EXPECT_EQ(meta->id, "1.20.1");
  }

  // Libraries are reported after each fourth and assets after each fiftieth, and once more when
  // the total is reached: 10 gives 4, 8, 10 and 120 gives 50, 100, 120. Comparing the whole list
  // also fixes the order of the stages.
  const std::vector<Report> expected = {
      {"manifest", 1, 1},    {"client", 1, 1},    {"libraries", 4, 10}, {"libraries", 8, 10},
      {"libraries", 10, 10}, {"assets", 50, 120}, {"assets", 100, 120}, {"assets", 120, 120}};
  EXPECT_EQ(rec.reports, expected);

  const fs::path root = env.paths.root();
  const fs::path vdir = root / "versions" / "1.20.1";
  EXPECT_EQ(read_text(vdir / "1.20.1.json"), mojang.version_json);
  EXPECT_EQ(read_text(vdir / "1.20.1.jar"), "client jar bytes of 1.20.1");
  EXPECT_EQ(read_text(vdir / ".installed-v1"), "1");
  EXPECT_EQ(read_text(root / "libraries" / mojang.library_paths[3]), "library 3");
  // An asset object is named by the SHA-1 of its content and lies in a directory named by the
  // first two digits of that hash.
  std::string h = ::sha1_hex("asset object 7");
  EXPECT_EQ(read_text(root / "assets/objects" / h.substr(0, 2) / h), "asset object 7");
  EXPECT_TRUE(fs::exists(root / "assets/indexes/5.json"));
  EXPECT_TRUE(part_files(root).empty());

  // Installed: the version JSON is read back with the server gone, and "ready" is the one report.
  mojang.srv.reset();
  Recorder again;
  auto ready = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", again.fn());
  ASSERT_TRUE(ready) << ready.error().text();
  EXPECT_EQ(ready->libraries.size(), 10u);
  EXPECT_EQ(again.reports, (std::vector<Report>{{"ready", 1, 1}}));
}

TEST(InstallVersion, LibraryAndAssetReportCadence) {
  struct Case {
    int with_artifact, without_artifact, disallowed, assets;
    std::vector<Report> libraries, asset_reports;
  };
  const Case cases[] = {
      {8, 2, 0, 0, {{"libraries", 4, 10}, {"libraries", 8, 10}}, {}},
      {8, 1, 3, 17, {{"libraries", 4, 9}, {"libraries", 8, 9}}, {{"assets", 17, 17}}},
      {0, 0, 2, 50, {}, {{"assets", 50, 50}}},
      {3, 0, 0, 1, {{"libraries", 3, 3}}, {{"assets", 1, 1}}},
  };
  for (const auto& c : cases) {
    Layout layout;
    layout.libraries = c.with_artifact;
    layout.without_artifact = c.without_artifact;
    layout.disallowed = c.disallowed;
    layout.assets = c.assets;
    FakeMojang mojang(layout);
    Env env;
    Recorder rec;
    auto meta = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn());
    ASSERT_TRUE(meta) << meta.error().text();
    EXPECT_EQ(rec.stage("libraries"), c.libraries) << c.with_artifact << "/" << c.without_artifact;
    EXPECT_EQ(rec.stage("assets"), c.asset_reports) << c.assets;
    EXPECT_EQ(mojang.srv->count("/mac.jar"), 0u);  // a disallowed library is never fetched
    EXPECT_TRUE(
        fs::exists(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1"));
  }
}

TEST(InstallVersion, FilesOfTheRightSizeAreNotFetchedAgain) {
  FakeMojang mojang;
  Env env;
  Recorder rec;
  ASSERT_TRUE(install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn()));
  const fs::path vdir = env.paths.version_dir(testing_support::plain("1.20.1"));
  // Without the marker the next call walks everything again; a corrupt jar of the right size
  // stays, and only the manifest is asked for.
  fs::remove(vdir / ".installed-v1");
  const std::string corrupt(read_text(vdir / "1.20.1.jar").size(), 'x');
  write_text(vdir / "1.20.1.jar", corrupt);
  mojang.srv->clear_log();
  Recorder second;
  auto meta = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", second.fn());
  ASSERT_TRUE(meta) << meta.error().text();
  EXPECT_TRUE(mojang.file_requests().empty());
  EXPECT_EQ(mojang.srv->count("/meta/mc/game/version_manifest_v2.json"), 1u);
  EXPECT_EQ(std::get<0>(second.reports.front()), "manifest");
  EXPECT_EQ(read_text(vdir / "1.20.1.jar"), corrupt);

  // A library of another size is fetched again, and only that one.
  fs::path lib = env.paths.libraries() / mojang.library_paths[1];
  write_text(lib, "short");
  fs::remove(vdir / ".installed-v1");
  mojang.srv->clear_log();
  ASSERT_TRUE(install_version(env.paths, env.client, mojang.endpoints, "1.20.1", second.fn()));
  EXPECT_EQ(mojang.file_requests(), std::vector<std::string>{mojang.library_routes[1]});
  EXPECT_EQ(read_text(lib), "library 1");
}

TEST(InstallVersion, DownloadFaults) {
  struct Case {
    const char* name;
    std::function<void(FakeMojang&)> fault;
    std::string error_start;
  };
  const Case cases[] = {
      {"hash mismatch", [](FakeMojang&) {},  // set through the layout below
       "hash mismatch for "},
      {"404", [](FakeMojang& m) { m.srv->set_status(m.library_routes[1], 404); },
       "http: HTTP status client error (404"},
      {"500", [](FakeMojang& m) { m.srv->set_status(m.asset_routes[2], 500); },
       "http: HTTP status server error (500"},
      {"cut off", [](FakeMojang& m) { m.srv->cut_body(m.asset_routes[1], 4); }, "http: "},
  };
  for (const auto& c : cases) {
    Layout layout;
    if (std::string(c.name) == "hash mismatch") layout.wrong_library_sha1 = std::string(40, '0');
    FakeMojang mojang(layout);
    c.fault(mojang);
    Env env;
    Recorder rec;
    auto meta = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn());
    ASSERT_FALSE(meta) << c.name;
    EXPECT_EQ(meta.error().text().rfind(c.error_start, 0), 0u)
        << c.name << ": " << meta.error().text();
    EXPECT_TRUE(part_files(env.paths.root()).empty()) << c.name;
    EXPECT_FALSE(
        fs::exists(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1"))
        << c.name;
    if (std::string(c.name) == "hash mismatch") {
      fs::path target = env.paths.libraries() / mojang.library_paths[0];
      EXPECT_EQ(meta.error().text(), "hash mismatch for " + target.string());
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

// Makes one client at the first call and returns that same one afterwards. It reads the manifest
// straight from the server, apart from the client that does the installing.
http::Client& env_client() {
  static http::Client client;
  return client;
}

TEST(InstallVersion, ABadVersionDocumentIsNeverStored) {
  struct Case {
    const char* name;
    std::string body;
    bool manifest_vouches;  // the manifest's sha1 is the bad body's own
    std::string error_start;
  } cases[] = {
      {"not what the manifest names", "{\"id\":\"1.20.1\"}", false, "hash mismatch for "},
      {"does not parse", "{\"id\": ", true, "json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMojang mojang;
    const std::string good = mojang.version_json;
    const std::string good_manifest =
        env_client().get(mojang.srv->url(FakeMojang::kManifestRoute))->body;
    mojang.srv->add_json("/v/1.20.1.json", c.body);
    if (c.manifest_vouches) {
      nlohmann::ordered_json manifest = {
          {"latest", {{"release", "1.20.1"}, {"snapshot", "1.20.1"}}},
          {"versions",
           {{{"id", "1.20.1"},
             {"type", "release"},
             {"url", mojang.srv->url("/v/1.20.1.json")},
             {"time", "t"},
             {"releaseTime", "t"},
             {"sha1", ::sha1_hex(c.body)}}}}};
      mojang.srv->add_json(FakeMojang::kManifestRoute, manifest.dump());
    }
    Env env;
    const fs::path json = env.paths.version_dir(testing_support::plain("1.20.1")) / "1.20.1.json";
    auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text().rfind(c.error_start, 0), 0u) << r.error().text();
    EXPECT_FALSE(fs::exists(json));
    // Once the server is right again, the next try fetches it and installs.
    mojang.srv->add_json("/v/1.20.1.json", good);
    mojang.srv->add_json(FakeMojang::kManifestRoute, good_manifest);
    ASSERT_TRUE(install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr));
    EXPECT_EQ(read_text(json), good);
  }
}

TEST(InstallVersion, AnAssetIndexThatRunsPastItsSizeStops) {
  FakeMojang mojang;
  const std::string route = "/indexes/5.json";
  auto published = env_client().get(mojang.srv->url(route));
  ASSERT_TRUE(published);
  const std::string size = std::to_string(published->body.size());
  mojang.srv->add_json(route, published->body + std::string(1 << 20, ' '));
  Env env;
  auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "http: error reading response body for url (" +
                                  mojang.srv->url(route) +
                                  "): body longer than its known size of " + size + " bytes");
  EXPECT_FALSE(fs::exists(env.paths.assets_indexes() / "5.json"));
}

TEST(InstallVersion, AtMostSixteenAssetRequestsAtOnce) {
  Layout layout;
  layout.assets = 60;
  FakeMojang mojang(layout);
  // The delay keeps requests open long enough to overlap. Without it they could end one after
  // another, and the limit would hardly be tried.
  mojang.srv->set_delay(std::chrono::milliseconds(20));
  Env env;
  Recorder rec;
  ASSERT_TRUE(install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn()));
  // Sixty assets are well above the limit. The check is an upper bound, so a slow machine with
  // less overlap still passes.
  EXPECT_LE(mojang.srv->peak_concurrency("/assets/"), 16u);
  // The last asset is looked at as well, to show that the limit delays requests and does not drop
  // them.
  EXPECT_EQ(mojang.srv->count(mojang.asset_routes[59]), 1u);
}

TEST(InstallVersion, SharedTargetsAreFetchedOnce) {
  Layout layout;
  layout.assets = 20;
  // The shared flags each add one more entry that leads to the same file as an existing one.
  layout.shared_asset = true;
  layout.shared_library = true;
  FakeMojang mojang(layout);
  Env env;
  Recorder rec;
  auto meta = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn());
  ASSERT_TRUE(meta) << meta.error().text();
  EXPECT_EQ(mojang.srv->count(mojang.asset_routes[0]), 1u);
  EXPECT_EQ(mojang.srv->count(mojang.library_routes[0]), 1u);
  // The counts still name every job.
  EXPECT_EQ(rec.stage("libraries"), (std::vector<Report>{{"libraries", 4, 4}}));
  // Twenty assets and the shared entry make 21 jobs. The report at 21 shows that the repeated one
  // counts as done although it caused no request.
  EXPECT_EQ(rec.stage("assets"), (std::vector<Report>{{"assets", 21, 21}}));
}

TEST(InstallVersion, ALibraryNamedLikeAnothersPartFileKeepsItsOwnFile) {
  Layout layout;
  layout.libraries = 2;
  layout.assets = 0;
  layout.library_paths_given = {"org/col/col/1.0/col-1.0.part", "org/col/col/1.0/col-1.0.jar"};
  FakeMojang mojang(layout);
  Env env;
  Recorder rec;
  auto meta = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn());
  ASSERT_TRUE(meta) << meta.error().text();
  const fs::path dir = env.paths.libraries() / "org/col/col/1.0";
  EXPECT_EQ(read_text(dir / "col-1.0.part"), "library 0");
  EXPECT_EQ(read_text(dir / "col-1.0.jar"), "library 1");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  EXPECT_TRUE(
      fs::exists(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1"));
}

TEST(InstallVersion, TwoInstallsOfOneVersionMakeOneSetOfTransfers) {
  Layout layout;
  layout.libraries = 6;
  layout.assets = 30;
  FakeMojang mojang(layout);
  // The delay stretches the transfers, so that the two installs are likely to overlap.
  mojang.srv->set_delay(std::chrono::milliseconds(5));
  Env env;
  Recorder a, b;
  // Both results start as errors, so a thread that never stored its own result would fail the
  // checks after the joins.
  Result<versions::VersionMeta> ra = LauncherError::other("not run"), rb = ra;
  // The threads share the paths, the client and the server, but each writes to its own result and
  // recorder. The results may be read only after both joins.
  std::thread ta(
      [&] { ra = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", a.fn()); });
  std::thread tb(
      [&] { rb = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", b.fn()); });
  ta.join();
  tb.join();
  ASSERT_TRUE(ra) << ra.error().text();
  ASSERT_TRUE(rb) << rb.error().text();
  // A multiset keeps repeats, so a path requested twice would have a count of 2 and would also
  // push the size above the 39 expected below.
  std::multiset<std::string> seen;
  for (const auto& p : mojang.file_requests()) seen.insert(p);
  for (const auto& p : seen) EXPECT_EQ(seen.count(p), 1u) << p;
  EXPECT_EQ(seen.size(), 1u + 1u + 6u + 1u + 30u);  // version JSON, jar, libraries, index, assets
}

TEST(InstallVersion, UnknownAndUnsafeIds) {
  FakeMojang mojang;
  Env env;
  Recorder rec;
  auto missing = install_version(env.paths, env.client, mojang.endpoints, "1.20.1-Fake", rec.fn());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "version not found: 1.20.1-Fake");
  EXPECT_TRUE(fs::is_directory(env.paths.version_dir(testing_support::plain("1.20.1-Fake"))));
  EXPECT_TRUE(rec.reports.empty());

  for (const char* bad : {"..", "../escape", "a/b", ""}) {
    auto r = install_version(env.paths, env.client, mojang.endpoints, bad, rec.fn());
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().text(), std::string("version not found: ") + bad);
  }
  EXPECT_FALSE(fs::exists(env.paths.root() / "escape"));
  EXPECT_FALSE(fs::exists(env.tmp.path() / "escape"));
}

TEST(InstallVersion, PathsFromTheDocumentsMustStayInside) {
  struct Case {
    const char* name;
    std::function<void(Layout&)> set;
    std::string error;
  };
  const Case cases[] = {
      {"library path", [](Layout& s) { s.library_path_override = "../../escape.jar"; },
       "invalid library path: ../../escape.jar"},
      {"absolute library path", [](Layout& s) { s.library_path_override = "/tmp/escape.jar"; },
       "invalid library path: /tmp/escape.jar"},
      {"library path with NUL",
       [](Layout& s) { s.library_path_override = std::string("ok/..\0x.jar", 11); },
       std::string("invalid library path: ok/..\0x.jar", 33)},
      {"asset hash", [](Layout& s) { s.asset_hash_override = "../../../escape"; },
       "invalid asset hash: ../../../escape"},
      {"one-character asset hash", [](Layout& s) { s.asset_hash_override = "a"; },
       "invalid asset hash: a"},
      {"asset hash with a dot-dot prefix", [](Layout& s) { s.asset_hash_override = "..escape"; },
       "invalid asset hash: ..escape"},
      {"asset hash with a non-ASCII start",
       [](Layout& s) {
         s.asset_hash_override =
             "\xc3\xa9"
             "abc";
       },
       "invalid asset hash: \xc3\xa9"
       "abc"},
      {"asset index id", [](Layout& s) { s.index_id = ".."; }, "invalid asset index id: .."},
  };
  for (const auto& c : cases) {
    Layout layout;
    c.set(layout);
    FakeMojang mojang(layout);
    Env env;
    Recorder rec;
    auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", rec.fn());
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().text(), c.error) << c.name;
    EXPECT_FALSE(fs::exists(env.tmp.path() / "escape.jar")) << c.name;
    EXPECT_FALSE(fs::exists(env.tmp.path() / "escape")) << c.name;
    EXPECT_FALSE(
        fs::exists(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1"))
        << c.name;
  }
}

TEST(InstallVersion, AnyHashWithinTheLimitsIsStoredUnderItsFirstTwoCharacters) {
  // Not a 40-digit SHA-1, but a plain name: its object is looked for at objects/ab/ab, and one of
  // the right size there is kept without a request.
  Layout layout;
  layout.asset_hash_override = "ab";
  FakeMojang mojang(layout);
  Env env;
  const fs::path object = env.paths.assets_objects() / "ab" / "ab";
  write_text(object, "asset object 0");
  auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(mojang.srv->count("/assets/ab/ab"), 0u);
  EXPECT_EQ(mojang.srv->count(mojang.asset_routes[0]), 0u);
  EXPECT_EQ(read_text(object), "asset object 0");
  EXPECT_TRUE(
      fs::exists(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1"));
}

TEST(InstallVersion, StageFailures) {
  {
    // No marker and no network: the manifest fetch fails even with every file on disk.
    FakeMojang mojang;
    Env env;
    {
      http::Client client;
      ASSERT_TRUE(install_version(env.paths, client, mojang.endpoints, "1.20.1", nullptr));
    }
    fs::remove(env.paths.version_dir(testing_support::plain("1.20.1")) / ".installed-v1");
    mojang.srv.reset();
    auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Http) << r.error().text();
  }
  {
    // A stored version JSON that does not parse is not fetched again, and stays.
    FakeMojang mojang;
    Env env;
    const fs::path json = env.paths.version_dir(testing_support::plain("1.20.1")) / "1.20.1.json";
    write_text(json, "{\"id\": ");
    auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text().rfind("json: ", 0), 0u) << r.error().text();
    EXPECT_EQ(mojang.srv->count("/v/1.20.1.json"), 0u);
    EXPECT_EQ(read_text(json), "{\"id\": ");
  }
  {
    // An asset entry that is not an asset object fails when it is reached, without a position.
    Layout layout;
    layout.raw_first_asset = R"("x")";
    FakeMojang mojang(layout);
    Env env;
    auto r = install_version(env.paths, env.client, mojang.endpoints, "1.20.1", nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "json: invalid type: string \"x\", expected struct AssetObject");
  }
}
