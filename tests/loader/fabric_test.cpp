// Fabric and Quilt: their rules (coordinates, loader choice, main class, progress cadence), then
// over loopback from their stand-in metadata services to a cached profile, two launches sharing
// one install, and the bad answers they must refuse without leaving part files or touching the
// cache.
#include "loader/fabric.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "loader/loader_world.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace loader_test;
using loader::choose_loader;
using loader::fabric_flavour;
using loader::fabric_report_due;
using loader::Flavour;
using loader::LoaderEntry;
using loader::main_class_of;
using loader::quilt_flavour;
using nlohmann::json;
namespace fabric = loader::fabric;
namespace quilt = loader::quilt;

// A JSON text as the lenient reader reads it.
::json::Value parse(const std::string& text) {
  // A failed parse is recorded with its text and the caller still gets a default Value. EXPECT is
  // used because gtest's ASSERT macros return without a value and so need a void function.
  auto v = ::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : ::json::Value{};
}

// Three installs share one World: the first starts from nothing, the second must be answered from
// disk alone, and the third repairs an install with one library removed.
TEST(LoaderInstall, FabricFromEmptyThenFromCache) {
  World w;
  auto p = w.install(Loader::Fabric);
  ASSERT_TRUE(p) << p.error().text();
  // The outer result says that the install did not fail; the optional inside it must also hold a
  // profile, or the reads through (*p) below would be invalid.
  ASSERT_TRUE(*p);
  // Taking the events also empties the record, so each later comparison sees just the reports of
  // the install before it. With three libraries a report is due at the second and at the last,
  // which gives 2/3 and 3/3.
  EXPECT_EQ(w.take_events(), (std::vector<std::string>{"fabric-meta 0/1", "fabric-meta 1/1",
                                                       "fabric-libs 2/3", "fabric-libs 3/3"}));
  EXPECT_EQ((*p)->loader_version, "0.15.7");
  EXPECT_EQ((*p)->main_class, "zarvi.testgame.LoaderMain");
  // In the profile's order, whatever order the downloads finished in.
  using Entry = std::pair<std::string, fs::path>;
  EXPECT_EQ(
      (*p)->library_entries,
      (std::vector<Entry>{{"net.fabricmc:fabric-loader",
                           w.lib("net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar")},
                          {"net.fabricmc:intermediary",
                           w.lib("net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar")},
                          {"org.ow2.asm:asm", w.lib("org/ow2/asm/asm/9.6/asm-9.6.jar")}}));
  EXPECT_EQ((*p)->extra_game_args, (std::vector<std::string>{"--zarvi-loader", "fabric"}));
  EXPECT_EQ((*p)->extra_jvm_args, (std::vector<std::string>{"-Dzarvi.loader=fabric"}));
  EXPECT_EQ(read_text(w.lib("net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar")),
            w.game_jar);
  // The library without a digest in the profile was checked against its published .sha1.
  EXPECT_EQ(
      w.srv.count("/fabric-maven/net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar.sha1"),
      1u);
  // The profile on disk must equal the returned one field for field, because the next launch works
  // from this file and not from the services.
  auto cache = loader::read_profile(w.paths.version_dir(testing_support::plain("1.20.1-fabric")) /
                                    "fabric-version.json");
  ASSERT_TRUE(cache);
  EXPECT_EQ(*cache, **p);

  // With the log cleared here, the empty request list below shows that the second install asked
  // the server for nothing, not even the list of loader versions.
  w.srv.clear_log();
  auto again = w.install(Loader::Fabric);
  ASSERT_TRUE(again);
  EXPECT_EQ(**again, **p);
  EXPECT_EQ(w.take_events(), (std::vector<std::string>{"fabric-ready 1/1"}));
  EXPECT_TRUE(w.srv.requests().empty());

  // A library gone: installed again, fetching only what is missing.
  fs::remove(w.lib("org/ow2/asm/asm/9.6/asm-9.6.jar"));
  // The cache file is still present at this point, but a library it names is not, so the install
  // has to go back to the metadata instead of reporting ready.
  ASSERT_TRUE(w.install(Loader::Fabric));
  EXPECT_EQ(w.take_events().front(), "fabric-meta 0/1");
  EXPECT_EQ(w.srv.count("/fabric-maven/org/ow2/asm/asm/9.6/asm-9.6.jar"), 1u);
  // The log was last cleared before the cached launch, so a count of 0 means that the loader jar,
  // still on disk, was not fetched a second time.
  EXPECT_EQ(w.srv.count("/fabric-maven/net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar"),
            0u);
}

TEST(LoaderInstall, QuiltPassesOverBetasAndPres) {
  World w;
  auto p = w.install(Loader::Quilt);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ((*p)->loader_version, "0.26.3");
  EXPECT_EQ((*p)->main_class, "zarvi.testgame.LoaderMain");
  EXPECT_EQ(w.take_events(), (std::vector<std::string>{"quilt-meta 0/1", "quilt-meta 1/1",
                                                       "quilt-libs 2/3", "quilt-libs 3/3"}));
  EXPECT_TRUE(fs::exists(w.paths.version_dir(testing_support::plain("1.20.1-quilt")) /
                         "loader-profile.json"));
  EXPECT_EQ(w.srv.count("/quilt/v3/versions/loader/1.20.1/0.26.3/profile/json"), 1u);
}

TEST(LoaderInstall, TwoLaunchesOfOneLoaderShareOneInstall) {
  World w;
  // Slow answers stretch the first install, so that the second thread arrives while it is still at
  // work rather than after it has ended.
  w.srv.set_delay(std::chrono::milliseconds(20));
  // Both results start as an error, so a thread that never assigned its own would show up as "not
  // run". Each is written by one thread and read after the joins, which is why they need no lock.
  Result<std::optional<loader::LoaderProfile>> a = LauncherError::other("not run"), b = a;
  std::thread t1([&] { a = w.install(Loader::Fabric); });
  std::thread t2([&] { b = w.install(Loader::Fabric); });
  t1.join();
  t2.join();
  // The checks wait until both threads are joined: a failed ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program.
  ASSERT_TRUE(a) << a.error().text();
  ASSERT_TRUE(b) << b.error().text();
  EXPECT_EQ(**a, **b);
  // Two separate installs would have asked twice. One request for the version list and one for a
  // library show that the second launch used the work of the first.
  EXPECT_EQ(w.srv.count("/fabric/v2/versions/loader"), 1u);
  EXPECT_EQ(w.srv.count("/fabric-maven/org/ow2/asm/asm/9.6/asm-9.6.jar"), 1u);
}

// Each bad answer fails with its text, leaves no part file and leaves an earlier (stale) cache
// file as it was.
TEST(LoaderInstall, FabricBadInputs) {
  const std::string asm_path = "/fabric-maven/org/ow2/asm/asm/9.6/asm-9.6.jar";
  const std::string inter =
      "/fabric-maven/net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar";
  // Replaces the profile document of loader 0.15.7, the version that the World's list leads to,
  // with one that holds just a main class and the given libraries.
  auto profile_with = [](World& w, const json& libs) {
    json p = {{"mainClass", "x.Main"}, {"libraries", libs}};
    w.srv.add_json("/fabric/v2/versions/loader/1.20.1/0.15.7/profile/json", p.dump());
  };
  struct Case {
    std::string name;
    std::function<void(World&)> setup;
    std::string error;  // a prefix of the error text
  } cases[] = {
      {"no stable loader",
       [](World& w) {
         // Each setup runs after the World has put up its good answers, so a case states only the
         // answer that it spoils.
         w.srv.add_json("/fabric/v2/versions/loader", R"([{"version":"0.16.0","stable":false}])");
       },
       "no stable Fabric loader"},
      {"empty list", [](World& w) { w.srv.add_json("/fabric/v2/versions/loader", "[]"); },
       "no stable Fabric loader"},
      {"list not a list", [](World& w) { w.srv.add_json("/fabric/v2/versions/loader", "{}"); },
       "http: error decoding response body"},
      {"two-part coordinates",
       [&](World& w) {
         profile_with(w, json::array({{{"name", "a:b"}}}));
       },
       "bad maven coords: a:b"},
      {"dot-dot coordinates",
       [&](World& w) {
         // The first library is well formed and the second is not: one bad name fails the whole
         // install, it is not skipped.
         profile_with(w, json::array({{{"name", "org.ow2.asm:asm:9.6"}}, {{"name", "a:..:1"}}}));
       },
       "bad maven coords: a:..:1"},
      {"absolute coordinates",
       [&](World& w) {
         profile_with(w, json::array({{{"name", "/etc:x:1"}}}));
       },
       "bad maven coords: /etc:x:1"},
      {"empty sha1 never matches",
       [&](World& w) {
         // An empty digest counts as a digest that was given. It is compared and fails, whereas a
         // library with no digest at all is checked against its .sha1 file.
         profile_with(w, json::array({{{"name", "org.ow2.asm:asm:9.6"},
                                       {"url", w.srv.url("/fabric-maven/")},
                                       {"sha1", ""}}}));
       },
       "hash mismatch for "},
      {"missing .sha1", [&](World& w) { w.srv.remove(inter + ".sha1"); },
       "no published checksum for net.fabricmc:intermediary:1.20.1"},
      {"wrong .sha1",
       [&](World& w) { w.srv.add_file(inter + ".sha1", std::string(40, 'a'), "text/plain"); },
       "hash mismatch for "},
      {"not a checksum", [&](World& w) { w.srv.add_file(inter + ".sha1", "<html>", "text/plain"); },
       "bad published checksum for net.fabricmc:intermediary:1.20.1"},
      {"cut body", [&](World& w) { w.srv.cut_body(asm_path, 10); },
       "http: error reading response body for url"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    const fs::path cache =
        w.paths.version_dir(testing_support::plain("1.20.1-fabric")) / "fabric-version.json";
    // The library named in this cache does not exist, so the cache cannot satisfy the launch and
    // the install goes on to the bad answer. Its odd values also make any rewrite visible in the
    // last check.
    const std::string stale =
        R"({"loader_version":"0.1","main_class":"m","library_entries":[["a:b","/nowhere.jar"]],"extra_game_args":[],"extra_jvm_args":[]})";
    write_text(cache, stale);
    c.setup(w);
    auto r = w.install(Loader::Fabric);
    ASSERT_FALSE(r);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of a
    // message may hold a path or a URL that differs from run to run.
    EXPECT_EQ(r.error().text().rfind(c.error, 0), 0u) << r.error().text();
    EXPECT_EQ(w.part_files(), std::vector<std::string>{});
    EXPECT_EQ(read_text(cache), stale);
  }
}

TEST(LoaderRules, MavenCoordsToUrl) {
  Endpoints e;
  e.fabric_maven = "https://fabric.example/";
  e.quilt_maven = "https://quilt.example/repository/release/";
  struct Case {
    // Chooses whose function and default repository are used. The base is the repository a library
    // names for itself: without one the default applies, while an empty one counts as given and
    // leaves the URL as "/" plus the path.
    bool quilt;
    std::string coords;
    std::optional<std::string> base;
    std::string path, url, error;
  } cases[] = {
      {false,
       "a.b.c:lib:1.0",
       {},
       "a/b/c/lib/1.0/lib-1.0.jar",
       "https://fabric.example/a/b/c/lib/1.0/lib-1.0.jar",
       ""},
      {true,
       "a.b.c:lib:1.0",
       {},
       "a/b/c/lib/1.0/lib-1.0.jar",
       "https://quilt.example/repository/release/a/b/c/lib/1.0/lib-1.0.jar",
       ""},
      {false, "a.b.c:lib:1.0:natives", "https://m.example///", "a/b/c/lib/1.0/lib-1.0-natives.jar",
       "https://m.example/a/b/c/lib/1.0/lib-1.0-natives.jar", ""},
      {false, "a:b:1:c:zip", "", "a/b/1/b-1-c.jar", "/a/b/1/b-1-c.jar", ""},  // fifth part ignored
      {false, "a:b", {}, "", "", "bad maven coords: a:b"},
      {false, "a:..:1", {}, "", "", "bad maven coords: a:..:1"},
      {false, "/abs:x:1", {}, "", "", "bad maven coords: /abs:x:1"},
      {false, "a:b:..", {}, "", "", "bad maven coords: a:b:.."},
  };
  for (const auto& c : cases) {
    auto r = c.quilt ? quilt::maven_coords_to_url(e, c.coords, c.base)
                     : fabric::maven_coords_to_url(e, c.coords, c.base);
    if (!c.error.empty()) {
      ASSERT_FALSE(r) << c.coords;
      EXPECT_EQ(r.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << c.coords << ": " << r.error().text();
    EXPECT_EQ(r->path, c.path);
    EXPECT_EQ(r->url, c.url);
  }
}

TEST(LoaderRules, FabricAndQuiltChoice) {
  Endpoints e;
  auto fab = fabric_flavour(e), quilt = quilt_flavour(e);
  struct Case {
    // Points at the two locals above, which outlive the table. The lists are in the order the
    // service gives, and the first entry that fits wins.
    const Flavour* f;
    std::vector<LoaderEntry> list;
    std::optional<std::string> want;
  } cases[] = {
      {&fab, {{"0.16.0", false}, {"0.15.7", true}, {"0.15.6", true}}, "0.15.7"},
      {&fab, {{"0.16.0", false}}, std::nullopt},
      {&fab, {}, std::nullopt},
      {&quilt, {{"0.27.0-beta.1"}, {"0.26.4-pre.2"}, {"0.26.3"}}, "0.26.3"},
      {&quilt, {{"0.27.0-rc.1"}, {"0.26.3"}}, "0.27.0-rc.1"},
      {&quilt, {{"0.27.0-Beta.1"}}, "0.27.0-Beta.1"},
      {&quilt, {{"1.0-prerelease"}, {"0.9-betafix"}}, std::nullopt},
  };
  // Fabric goes by the stable flag, so 0.16.0 gives way to 0.15.7. Quilt goes by the name: "-beta"
  // and "-pre" are passed over wherever they occur, even in "1.0-prerelease", but the match is
  // case-sensitive and "-rc" is accepted.
  for (const auto& c : cases) EXPECT_EQ(choose_loader(*c.f, c.list), c.want);
  EXPECT_EQ(std::string(fab.no_loader), "no stable Fabric loader");
  EXPECT_EQ(std::string(quilt.no_loader), "no stable Quilt loader");
}

TEST(LoaderRules, MainClassOfProfile) {
  Endpoints e;
  auto fab = fabric_flavour(e), quilt = quilt_flavour(e);
  // The main class may be plain text or an object, whose "client" value is taken. Whatever else is
  // found, such as a number under "client", null or an array, falls back to the flavour's own Knot
  // client.
  EXPECT_EQ(main_class_of(fab, parse(R"("x.Main")")), "x.Main");
  EXPECT_EQ(main_class_of(fab, parse(R"({"client":"c.Main","server":"s"})")), "c.Main");
  EXPECT_EQ(main_class_of(fab, parse(R"({"client":3})")),
            "net.fabricmc.loader.impl.launch.knot.KnotClient");
  EXPECT_EQ(main_class_of(quilt, parse("null")), "org.quiltmc.loader.impl.launch.knot.KnotClient");
  EXPECT_EQ(main_class_of(quilt, parse("[]")), "org.quiltmc.loader.impl.launch.knot.KnotClient");
}

TEST(LoaderRules, FabricLibraryReportCadence) {
  // Collects each count at which a report is due. For 5 libraries these are 2, 4 and 5: every
  // second one, plus the last even when it is odd. A total that is even does not report its last
  // twice.
  auto due = [](std::size_t total) {
    std::vector<std::size_t> out;
    for (std::size_t d = 1; d <= total; ++d)
      if (fabric_report_due(d, total)) out.push_back(d);
    return out;
  };
  EXPECT_EQ(due(5), (std::vector<std::size_t>{2, 4, 5}));
  EXPECT_EQ(due(4), (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(due(1), (std::vector<std::size_t>{1}));
  EXPECT_EQ(due(0), (std::vector<std::size_t>{}));
}

}  // namespace
