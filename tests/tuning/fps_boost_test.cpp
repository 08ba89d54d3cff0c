// The FPS and mega boosts through the real dispatcher against a loopback Modrinth: the slugs per
// loader, the requests on the wire, the skip reasons, the progress events and the Nvidium rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;
using J = nlohmann::json;
using testing_support::call;
using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::RecordedRequest;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

const std::vector<std::string> kFabric = {"sodium",        "lithium",        "ferrite-core",
                                          "entityculling", "dynamic-fps",    "immediatelyfast",
                                          "krypton",       "loadmyresources"};
const std::vector<std::string> kForge = {"embeddium", "ferrite-core", "entityculling", "modernfix",
                                         "dynamic-fps"};

class Boosts : public ::testing::Test {
 protected:
  void SetUp() override {
    Endpoints e;
    e.modrinth_api = srv_.url("/modrinth");
    auto s = AppState::init_at(Paths(root()), e);
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
    state_->tuning_access = std::make_shared<tuning::AccessGate>(std::string("abcdefghijkl"));
    auto created = cmd("create_instance", {{"name", "Pack"}, {"versionId", "1.20.1"}});
    ASSERT_TRUE(created.ok) << created.json;
    id_ = created.value()["id"];
    // Every slug has one version with one primary file, and a project with a title.
    for (const auto& slug :
         {"sodium", "lithium", "ferrite-core", "entityculling", "dynamic-fps", "immediatelyfast",
          "krypton", "loadmyresources", "embeddium", "modernfix", "nvidium"})
      serve(slug);
    set_gpu("01:00.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD 620\"");
  }
  fs::path root() const { return tmp_.path() / "ZarviLauncher"; }
  Paths paths() const { return Paths(root()); }
  fs::path mods() const { return mods::mods_dir(paths(), testing_support::plain(id_)); }
  testing_support::Reply cmd(const char* name, const J& args) {
    return call(*state_, name, args.dump(), app_);
  }
  void loader(const char* name) {
    ASSERT_TRUE(cmd("set_instance_loader", {{"id", id_}, {"loader", name}}).ok);
  }
  void serve(const std::string& slug) {
    auto f = srv_.add_file("/cdn/" + slug + "-1.0.jar", "jar of " + slug);
    versions(slug, J::array({{{"id", "v-" + slug},
                              {"project_id", "P-" + slug},
                              {"version_number", "1.0"},
                              {"files",
                               {{{"hashes", {{"sha1", "0"}}},
                                 {"url", srv_.url("/cdn/none")},
                                 {"filename", "sources.jar"},
                                 {"primary", false}},
                                {{"hashes", {{"sha1", f.sha1}}},
                                 {"url", f.url},
                                 {"filename", slug + "-1.0.jar"},
                                 {"primary", true}}}}}})
                       .dump());
    project(slug, J({{"title", "Title " + slug}, {"icon_url", "https://i/" + slug}}).dump());
  }
  void versions(const std::string& slug, const std::string& body, int status = 200) {
    srv_.add_handler("/modrinth/v2/project/" + slug + "/version",
                     [body, status](const RecordedRequest&) {
                       return FixtureReply(status, body, "application/json");
                     });
  }
  void project(const std::string& slug, const std::string& body, int status = 200) {
    srv_.add_handler("/modrinth/v2/project/P-" + slug, [body, status](const RecordedRequest&) {
      return FixtureReply(status, body, "application/json");
    });
  }
  // A stand-in lspci on PATH that lists this line.
  void set_gpu(const std::string& line) {
    fs::path bin = tmp_.path() / "bin";
    fs::create_directories(bin);
    write_text(bin / "lspci", "#!/bin/sh\necho '" + line + "'\n");
    ::chmod((bin / "lspci").c_str(), 0755);
    path_.reset();
    path_ = std::make_unique<ScopedEnv>("PATH", (bin.string() + ":/usr/bin:/bin").c_str());
  }
  std::vector<std::string> stages() {
    std::vector<std::string> out;
    for (const auto& e : app_->events_named("install:progress")) {
      auto p = J::parse(e.payload);
      EXPECT_EQ(p["instance_id"], id_);
      out.push_back(p["stage"].get<std::string>() + " " + std::to_string(p["current"].get<int>()) +
                    "/" + std::to_string(p["total"].get<int>()));
    }
    return out;
  }
  std::vector<std::string> lookups() {
    std::vector<std::string> out;
    for (const auto& r : srv_.requests())
      if (r.path.ends_with("/version")) out.push_back(r.target);
    return out;
  }
  static std::vector<std::string> expected_stages(const std::vector<std::string>& slugs) {
    std::vector<std::string> out;
    for (size_t i = 0; i < slugs.size(); ++i)
      out.push_back("fps:" + slugs[i] + " " + std::to_string(i) + "/" +
                    std::to_string(slugs.size()));
    out.push_back("fps:done " + std::to_string(slugs.size()) + "/" + std::to_string(slugs.size()));
    return out;
  }

  TempDir tmp_;
  FixtureServer srv_;
  std::unique_ptr<AppState> state_;
  std::shared_ptr<testing_support::RecordingApp> app_ =
      std::make_shared<testing_support::RecordingApp>();
  std::unique_ptr<ScopedEnv> path_;
  std::string id_;
};

TEST_F(Boosts, SlugListPerLoader) {
  const std::pair<const char*, const std::vector<std::string>*> cases[] = {
      {"fabric", &kFabric}, {"quilt", &kFabric}, {"forge", &kForge}, {"neoforge", &kForge}};
  for (const auto& [name, slugs] : cases) {
    loader(name);
    srv_.clear_log();
    auto before = app_->events_named("install:progress").size();
    auto r = cmd("fps_boost", {{"instanceId", id_}});
    ASSERT_TRUE(r.ok) << r.json;
    std::vector<std::string> want_lookups, want_installed;
    for (const auto& s : *slugs) {
      want_lookups.push_back("/modrinth/v2/project/" + s + "/version?loaders=[%22" +
                             std::string(name) + "%22]&game_versions=[%221.20.1%22]");
      want_installed.push_back("Title " + s);
    }
    EXPECT_EQ(lookups(), want_lookups) << name;
    EXPECT_EQ(r.value()["installed"], J(want_installed)) << name;
    EXPECT_EQ(r.value()["skipped"], J::array()) << name;
    auto all = stages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              expected_stages(*slugs))
        << name;
  }
}

TEST_F(Boosts, InstalledFilesCarryTheirOriginAndReplaceOlderFiles) {
  loader("fabric");
  // An older build of sodium with its origin, and a file of another name from the same project.
  write_text(mods() / "sodium-0.9.jar", "old");
  ASSERT_TRUE(mods::update_meta(paths(), testing_support::plain(id_), [](mods::InstanceMeta& m) {
                m.mods["sodium-0.9.jar"] = {"P-sodium", "v-old", "0.9", "Sodium", std::nullopt};
                return Status{};
              }).ok());
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(mods() / "sodium-1.0.jar"), "jar of sodium");
  EXPECT_TRUE(fs::exists(mods() / "sodium-0.9.jar.disabled"));
  auto meta = J::parse(read_text(mods::meta_path(paths(), testing_support::plain(id_))));
  EXPECT_EQ(meta["mods"]["lithium-1.0.jar"],
            J::parse(R"({"project_id":"P-lithium","version_id":"v-lithium","version_number":"1.0",
                         "project_title":"Title lithium","icon_url":"https://i/lithium"})"));
}

TEST_F(Boosts, AnOlderFileThatCannotBeSwitchedOffDoesNotMakeTheModSkipped) {
  loader("forge");
  write_text(mods() / "embeddium-0.9.jar", "old, on");
  write_text(mods() / "embeddium-0.9.jar.disabled", "older, off");
  ASSERT_TRUE(mods::update_meta(paths(), testing_support::plain(id_), [](mods::InstanceMeta& m) {
                m.mods["embeddium-0.9.jar"] = {"P-embeddium", "v-old", "0.9", "E", std::nullopt};
                return Status{};
              }).ok());
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["skipped"], J::array());
  EXPECT_EQ(r.value()["installed"][0], "Title embeddium");
  EXPECT_EQ(read_text(mods() / "embeddium-1.0.jar"), "jar of embeddium");
  EXPECT_EQ(read_text(mods() / "embeddium-0.9.jar"), "old, on");
  EXPECT_EQ(read_text(mods() / "embeddium-0.9.jar.disabled"), "older, off");
}

TEST_F(Boosts, SkipReasons) {
  loader("fabric");
  versions("sodium", "[]");
  versions("lithium", "gone", 404);
  versions("ferrite-core", "<html>");
  // One entry lacking a required field spoils the whole list.
  versions("entityculling",
           R"([{"id":"v","project_id":"P","version_number":"1","files":[]},{"id":"w"}])");
  versions("dynamic-fps", R"([{"id":"v","project_id":"P-dynamic-fps","version_number":"1",
      "files":[{"hashes":{"sha1":"a"},"url":"u","filename":"x.jar","primary":false}]}])");
  versions("immediatelyfast", J::array({{{"id", "v"},
                                         {"project_id", "P-immediatelyfast"},
                                         {"version_number", "1"},
                                         {"files",
                                          {{{"hashes", {{"sha1", std::string(40, 'a')}}},
                                            {"url", srv_.url("/cdn/immediatelyfast-1.0.jar")},
                                            {"filename", "if.jar"},
                                            {"primary", true}}}}}})
                                  .dump());
  versions("krypton", R"([{"id":"v","project_id":"P-krypton","version_number":"1",
      "files":[{"hashes":{"sha1":"a"},"url":"u","filename":"../evil.jar","primary":true}]}])");
  project("loadmyresources", "gone", 500);  // only the title is lost
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  const std::string none = "keine Version für 1.20.1 + fabric";
  EXPECT_EQ(r.value(), J({{"installed", {"loadmyresources"}},
                          {"skipped",
                           {{{"mod_id", "sodium"}, {"reason", none}},
                            {{"mod_id", "lithium"}, {"reason", none}},
                            {{"mod_id", "ferrite-core"}, {"reason", none}},
                            {{"mod_id", "entityculling"}, {"reason", none}},
                            {{"mod_id", "dynamic-fps"}, {"reason", "kein primary file"}},
                            {{"mod_id", "immediatelyfast"},
                             {"reason", "hash mismatch for " + (mods() / "if.jar").string()}},
                            {{"mod_id", "krypton"}, {"reason", "invalid filename"}}}}}));
  EXPECT_EQ(stages(), expected_stages(kFabric));
  EXPECT_FALSE(fs::exists(mods() / "if.jar"));
  EXPECT_FALSE(fs::exists(mods() / "if.jar.part"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "evil.jar"));
  auto entry = J::parse(read_text(
      mods::meta_path(paths(), testing_support::plain(id_))))["mods"]["loadmyresources-1.0.jar"];
  EXPECT_EQ(entry["project_title"], "loadmyresources");
  EXPECT_TRUE(entry["icon_url"].is_null());
  // Requests: a skip at the version list costs one, a missing primary file two.
  EXPECT_EQ(srv_.count("/modrinth/v2/project/P-dynamic-fps"), 1u);
  EXPECT_EQ(srv_.count("/modrinth/v2/project/P-sodium"), 0u);
}

TEST_F(Boosts, AVersionListThatBreaksOffIsNoVersion) {
  loader("neoforge");
  srv_.cut_body("/modrinth/v2/project/modernfix/version", 30);
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(
      r.value(),
      J({{"installed",
          {"Title embeddium", "Title ferrite-core", "Title entityculling", "Title dynamic-fps"}},
         {"skipped",
          {{{"mod_id", "modernfix"}, {"reason", "keine Version für 1.20.1 + neoforge"}}}}}));
  EXPECT_EQ(stages(), expected_stages(kForge));
}

TEST_F(Boosts, WithoutNetworkEveryModIsSkippedAndTheCallSucceeds) {
  loader("forge");
  Endpoints e;
  e.modrinth_api = "http://127.0.0.1:1";
  state_->endpoints = std::make_shared<const Endpoints>(e);
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  const J value = r.value();
  EXPECT_EQ(value["installed"], J::array());
  ASSERT_EQ(value["skipped"].size(), kForge.size());
  for (const auto& s : value["skipped"])
    EXPECT_TRUE(s["reason"].get<std::string>().starts_with("http: ")) << s;
  EXPECT_EQ(stages(), expected_stages(kForge));
}

TEST_F(Boosts, RefusedBeforeAnyRequest) {
  auto vanilla = cmd("fps_boost", {{"instanceId", id_}});
  EXPECT_EQ(vanilla.error(),
            "FPS-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  auto missing = cmd("fps_boost", {{"instanceId", "nope"}});
  EXPECT_EQ(missing.error(), "instance not found: nope");
  EXPECT_TRUE(srv_.requests().empty());
  EXPECT_TRUE(app_->events().empty());
}

TEST_F(Boosts, MegaBoostOnAnRtxAdapterPutsNvidiumFirst) {
  ASSERT_EQ(cmd("tuning_check_password", {{"password", "abcdefghijkl"}}).json, "true");
  loader("quilt");
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", {{"enabled", true}}).ok);
  set_gpu(R"(01:00.0 "VGA compatible controller" "NVIDIA Corporation" "GA106 [GeForce RTX 3060]")");
  write_text(mods() / "voicechat-2.jar", "v");
  auto r = cmd("tuning_mega_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  auto v = r.value();
  EXPECT_EQ(
      v["gpu"],
      J::parse(
          R"({"vendor":"NVIDIA","name":"NVIDIA Corporation GA106 [GeForce RTX 3060]","supports_mesh_shaders":true})"));
  std::vector<std::string> slugs = kFabric;
  slugs.insert(slugs.begin(), "nvidium");
  EXPECT_EQ(stages(), expected_stages(slugs));
  EXPECT_EQ(v["fps_mods"]["installed"][0], "Title nvidium");
  EXPECT_EQ(v["nvidium_installed"], true);
  EXPECT_EQ(
      v["ultra_boost"],
      J::parse(
          R"({"options_written":true,"sodium_written":true,"gpu_registry_set":false,"aikar_enabled":false})"));
  fs::path dir = root() / "instances" / id_;
  EXPECT_EQ(read_text(dir / "config" / "nvidium.properties"), tuning::kNvidiumProperties);
  EXPECT_EQ(read_text(dir / "config" / "sodium-options.json"), tuning::kSodiumOptions);
  EXPECT_TRUE(fs::exists(mods() / "voicechat-2.jar.disabled"));
  EXPECT_EQ(J::parse(read_text(root() / "settings.json"))["aikar_flags"], false);
  // The answer's keys in their order.
  EXPECT_EQ(r.json.find("{\"gpu\":"), 0u);
  EXPECT_LT(r.json.find("\"fps_mods\""), r.json.find("\"nvidium_installed\""));
  EXPECT_LT(r.json.find("\"nvidium_installed\""), r.json.find("\"ultra_boost\""));
}

TEST_F(Boosts, MegaBoostNvidiumRules) {
  ASSERT_EQ(cmd("tuning_check_password", {{"password", "abcdefghijkl"}}).json, "true");
  // A GTX adapter: no mesh shaders, no Nvidium.
  loader("fabric");
  set_gpu(R"(01:00.0 "VGA" "NVIDIA Corporation" "GP106 [GeForce GTX 1060]")");
  auto gtx = cmd("tuning_mega_boost", {{"instanceId", id_}});
  ASSERT_TRUE(gtx.ok) << gtx.json;
  EXPECT_EQ(gtx.value()["nvidium_installed"], false);
  EXPECT_EQ(srv_.count("/modrinth/v2/project/nvidium/version"), 0u);
  // Forge never gets it, whatever the adapter.
  set_gpu(R"(01:00.0 "VGA" "NVIDIA Corporation" "AD102 [GeForce RTX 4090]")");
  loader("neoforge");
  ASSERT_TRUE(cmd("tuning_mega_boost", {{"instanceId", id_}}).ok);
  EXPECT_EQ(srv_.count("/modrinth/v2/project/nvidium/version"), 0u);
  // Nvidium skipped: no properties file.
  loader("fabric");
  versions("nvidium", "[]");
  auto skipped = cmd("tuning_mega_boost", {{"instanceId", id_}});
  EXPECT_EQ(skipped.value()["nvidium_installed"], false);
  EXPECT_EQ(skipped.value()["fps_mods"]["skipped"][0]["mod_id"], "nvidium");
  EXPECT_FALSE(fs::exists(root() / "instances" / id_ / "config" / "nvidium.properties"));
}

TEST_F(Boosts, MegaBoostFailures) {
  EXPECT_EQ(cmd("tuning_mega_boost", {{"instanceId", id_}}).error(), "tuning locked");
  ASSERT_EQ(cmd("tuning_check_password", {{"password", "abcdefghijkl"}}).json, "true");
  EXPECT_EQ(cmd("tuning_mega_boost", {{"instanceId", "nope"}}).error(), "instance not found: nope");
  EXPECT_EQ(cmd("tuning_mega_boost", {{"instanceId", id_}}).error(),
            "Mega-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  EXPECT_TRUE(srv_.requests().empty());
  // options.txt unreadable: the mods stay, the Sodium file, the PvP boost and the flag do not run.
  loader("forge");
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", {{"enabled", true}}).ok);
  fs::create_directories(root() / "instances" / id_ / "options.txt");
  write_text(mods() / "voicechat.jar", "v");
  auto r = cmd("tuning_mega_boost", {{"instanceId", id_}});
  EXPECT_EQ(r.error(), "io: Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(mods() / "embeddium-1.0.jar"));
  EXPECT_TRUE(fs::exists(mods() / "voicechat.jar"));
  EXPECT_FALSE(fs::exists(root() / "instances" / id_ / "config" / "sodium-options.json"));
  EXPECT_EQ(J::parse(read_text(root() / "settings.json"))["aikar_flags"], true);
}

}  // namespace
