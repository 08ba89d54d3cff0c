// The modpack install: the loader a pack's dependencies name and the override progress cadence,
// then install_modpack through the real dispatcher, with packs built in the test and served on
// loopback.
#include "modpack/install.hpp"

#include <gtest/gtest.h>

#include "core/sha1.hpp"
#include "support/fixture_server.hpp"
#include "support/mrpack_builder.hpp"
#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::build_mrpack;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::mrpack_file;
using testing_support::mrpack_index;
using testing_support::read_text;
using testing_support::RecordingApp;
using testing_support::StateTest;
using testing_support::ZipEntry;

namespace {

TEST(LoaderFromDependencies, Table) {
  struct Case {
    std::map<std::string, std::string> deps;
    Loader want;
  } cases[] = {
      {{{"minecraft", "1.20.1"}}, Loader::Vanilla},
      {{{"minecraft", "1.20.1"}, {"fabric-loader", "0.15"}, {"quilt-loader", "0.2"}},
       Loader::Fabric},
      {{{"quilt-loader", "0.2"}, {"forge", "47"}}, Loader::Quilt},
      {{{"forge", "47"}, {"neoforge", "20.4"}}, Loader::Forge},
      {{{"neoforge", "20.4"}}, Loader::NeoForge},
      {{{"fabric", "x"}}, Loader::Vanilla},
  };
  for (const auto& c : cases) EXPECT_EQ(modpack::loader_from_dependencies(c.deps), c.want);
}

TEST(OverrideProgress, Cadence) {
  auto reports = [](uint64_t n) {
    std::vector<uint64_t> out;
    for (uint64_t j = 0; j < n; ++j)
      if (modpack::override_progress_due(j, n)) out.push_back(j + 1);
    return out;
  };
  EXPECT_EQ(reports(1), (std::vector<uint64_t>{1}));
  EXPECT_EQ(reports(16), (std::vector<uint64_t>{1, 16}));
  EXPECT_EQ(reports(17), (std::vector<uint64_t>{1, 17}));
  EXPECT_EQ(reports(20), (std::vector<uint64_t>{1, 17, 20}));
  EXPECT_EQ(reports(33), (std::vector<uint64_t>{1, 17, 33}));
  EXPECT_TRUE(reports(0).empty());
}

class ModpackInstall : public StateTest {
 protected:
  testing_support::Reply install(const std::string& pack_path, Json extra = Json::object()) {
    Json args = {{"mrpack_url", srv_.url(pack_path)},
                 {"project_id", "pack-project"},
                 {"version_id", "pack-version"},
                 {"version_number", "2.0.1"}};
    for (auto& [k, v] : extra.items()) args[k] = v;
    return call(state(), "install_modpack", Json{{"args", args}}.dump(), app_);
  }
  Json instances() { return call(state(), "list_instances").value(); }
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    for (const auto& e : app_->events_named("install:progress")) {
      auto p = Json::parse(e.payload);
      EXPECT_EQ(p["instance_id"], "modpack");
      out.push_back(p["stage"].get<std::string>() + " " + std::to_string(p["current"].get<int>()) +
                    "/" + std::to_string(p["total"].get<int>()));
    }
    return out;
  }
  // Every path under the data root, relative, sorted (folders with a trailing slash).
  std::vector<std::string> tree() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(tmp())) {
      std::string rel = fs::relative(e.path(), tmp()).string();
      out.push_back(e.is_directory() ? rel + "/" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  FixtureServer srv_;
  std::shared_ptr<RecordingApp> app_ = std::make_shared<RecordingApp>();
};

TEST_F(ModpackInstall, BecomesAFabricInstanceWithFilesThenOverrides) {
  auto sodium = srv_.add_file("/cdn/sodium.jar", "sodium bytes");
  auto server_only = srv_.add_file("/cdn/server.jar", "server bytes");
  auto options = srv_.add_file("/cdn/options.txt", "from the file list");
  Json files = Json::array({mrpack_file("mods/sodium.jar", sodium.url, sodium.sha1),
                            mrpack_file("mods/server.jar", server_only.url, server_only.sha1),
                            mrpack_file("options.txt", options.url, options.sha1),
                            mrpack_file("mods//again.jar", sodium.url, sodium.sha1)});
  files[1]["env"]["client"] = "unsupported";
  std::vector<ZipEntry> overrides = {{"overrides/", "", ZipEntry::Dir},
                                     {"overrides/config/", "", ZipEntry::Dir},
                                     {"overrides/options.txt", "fov:90", ZipEntry::File, true}};
  for (int i = 0; i < 17; ++i)
    overrides.push_back({"overrides/config/c" + std::to_string(i) + ".cfg", std::to_string(i)});
  srv_.add_file("/pack.mrpack", build_mrpack(mrpack_index("Fancy Pack",
                                                          {{"minecraft", "1.20.1"},
                                                           {"quilt-loader", "0.2"},
                                                           {"fabric-loader", "0.15.0"}},
                                                          files),
                                             overrides));

  auto r = install("/pack.mrpack", {{"icon_url", "https://cdn.example/icon.png"}});
  ASSERT_TRUE(r.ok) << r.json;
  std::string id = r.value();
  auto list = instances();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["name"], "Fancy Pack");
  EXPECT_EQ(list[0]["version_id"], "1.20.1");
  EXPECT_EQ(list[0]["loader"], "fabric");
  EXPECT_EQ(list[0]["min_ram_mb"], 1024);
  EXPECT_EQ(list[0]["max_ram_mb"], 4096);
  EXPECT_EQ(list[0]["modpack"], Json::parse(R"({"project_id":"pack-project",
    "version_id":"pack-version","version_number":"2.0.1","name":"Fancy Pack",
    "icon_url":"https://cdn.example/icon.png"})"));
  EXPECT_EQ(Json::parse(read_text(root() / "instances.json"))["instances"][0]["id"], id);

  fs::path dir = root() / "instances" / id;
  EXPECT_EQ(read_text(dir / "mods" / "sodium.jar"), "sodium bytes");
  EXPECT_EQ(read_text(dir / "mods" / "again.jar"), "sodium bytes");
  EXPECT_FALSE(fs::exists(dir / "mods" / "server.jar"));
  EXPECT_EQ(read_text(dir / "options.txt"), "fov:90");  // the override wins
  EXPECT_EQ(read_text(dir / "config" / "c16.cfg"), "16");
  EXPECT_EQ(srv_.count("/cdn/server.jar"), 0u);
  EXPECT_EQ(progress(), (std::vector<std::string>{
                            "modpack-download 0/1", "modpack-download 1/1", "modpack-files 1/4",
                            "modpack-files 3/4", "modpack-files 4/4", "modpack-overrides 1/18",
                            "modpack-overrides 17/18", "modpack-overrides 18/18"}));
}

TEST_F(ModpackInstall, AGivenNameNamesTheInstanceButNotThePackReference) {
  srv_.add_file("/p.mrpack",
                build_mrpack(mrpack_index(
                    "Index Name", {{"minecraft", "1.19.4"}, {"forge", "45"}, {"neoforge", "1"}})));
  auto r = install("/p.mrpack", {{"name", ""}, {"icon_url", nullptr}});
  ASSERT_TRUE(r.ok) << r.json;
  auto i = instances()[0];
  EXPECT_EQ(i["name"], "");
  EXPECT_EQ(i["loader"], "forge");
  EXPECT_EQ(i["modpack"]["name"], "Index Name");
  EXPECT_TRUE(i["modpack"]["icon_url"].is_null());
  EXPECT_EQ(progress(), (std::vector<std::string>{"modpack-download 0/1", "modpack-download 1/1"}));
  EXPECT_TRUE(fs::is_empty(root() / "instances" / r.value().get<std::string>()));
}

TEST_F(ModpackInstall, ArgsAsAnArrayHoldExactlySixValues) {
  srv_.add_file("/p.mrpack", build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}})));
  const std::string url = srv_.url("/p.mrpack");
  const std::string prefix = "invalid args `args` for command `install_modpack`: ";
  struct Case {
    Json args;
    std::string error;  // empty: the install succeeds
  } cases[] = {
      {Json::array({url, "p", "v", "1"}),
       prefix + "invalid length 4, expected struct InstallModpackArgs with 6 elements"},
      {Json::array({url, "p", "v", "1", "Name"}),
       prefix + "invalid length 5, expected struct InstallModpackArgs with 6 elements"},
      {Json::array({url, "p", "v", "1", "Name", nullptr, "extra"}),
       prefix + "invalid length 7, expected fewer elements in array"},
      {Json::array({url, "p", "v", "1", nullptr, nullptr}), ""},
  };
  for (const auto& c : cases) {
    auto r = call(state(), "install_modpack", Json{{"args", c.args}}.dump(), app_);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok) << c.args << ": " << r.json;
    } else {
      EXPECT_EQ(r.error(), c.error) << c.args;
    }
  }
  auto list = instances();
  ASSERT_EQ(list.size(), 1u);  // only the six values made an instance
  EXPECT_EQ(list[0]["name"], "P");
}

TEST_F(ModpackInstall, HostilePacksAreRefusedAndNothingEscapes) {
  auto good = srv_.add_file("/cdn/good.jar", "good");
  const auto before = tree();
  for (const auto& h : testing_support::hostile_mrpacks(good.url, good.sha1)) {
    srv_.add_file("/hostile/" + h.name + ".mrpack", h.archive);
    auto r = install("/hostile/" + h.name + ".mrpack");
    ASSERT_FALSE(r.ok) << h.name;
    EXPECT_EQ(r.error(), h.error) << h.name;
  }
  // Everything new is inside an instance's folder, and no entry got out or became a link.
  for (const auto& p : tree()) {
    if (std::find(before.begin(), before.end(), p) != before.end()) continue;
    EXPECT_TRUE(p.starts_with("ZarviLauncher/instances/") || p == "ZarviLauncher/instances.json")
        << p;
    EXPECT_FALSE(p.ends_with("/x") || p.ends_with("/link")) << p;
    EXPECT_FALSE(fs::is_symlink(tmp() / p)) << p;
  }
}

TEST_F(ModpackInstall, DigestsAndStatusesOfThePackAndItsFiles) {
  auto a = srv_.add_file("/cdn/a.jar", "real a");
  Json files = Json::array({mrpack_file("mods/a.jar", a.url, std::string(40, 'f'))});
  std::string pack = build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}, files));
  srv_.add_file("/p.mrpack", pack);

  auto wrong_pack = install("/p.mrpack", {{"sha1", std::string(40, '0')}});
  ASSERT_FALSE(wrong_pack.ok);
  EXPECT_EQ(wrong_pack.error(), "hash mismatch for " + srv_.url("/p.mrpack"));
  auto missing = install("/none.mrpack");
  ASSERT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error().starts_with("http: HTTP status client error (404 Not Found)"))
      << missing.error();
  EXPECT_TRUE(instances().empty());  // nothing before the instance is made changes the store

  auto wrong_file = install("/p.mrpack", {{"sha1", sha1_hex(pack)}});
  ASSERT_FALSE(wrong_file.ok);
  auto list = instances();
  ASSERT_EQ(list.size(), 1u);  // no rollback: the instance stays
  fs::path mods = root() / "instances" / list[0]["id"].get<std::string>() / "mods";
  EXPECT_EQ(wrong_file.error(), "hash mismatch for " + (mods / "a.jar").string());
  EXPECT_TRUE(fs::is_empty(mods));  // no part file
}

TEST_F(ModpackInstall, OnlyWebAddressesAreFetched) {
  Json files = Json::array({mrpack_file("mods/a.jar", "file:///etc/passwd", std::string(40, 'f'))});
  srv_.add_file("/p.mrpack", build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}, files)));
  auto r = install("/p.mrpack");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "mrpack: unsupported download address: file:///etc/passwd");
}

}  // namespace

namespace {

// While a pack's files are fetched, the instance list and the other instances are free; only
// the new instance is held, like a running game, until its files are in.
TEST_F(ModpackInstall, APackDownloadHoldsOnlyItsOwnInstance) {
  auto other = call(state(), "create_instance", R"({"name":"Other","versionId":"1.20.1"})");
  ASSERT_TRUE(other.ok) << other.json;
  const std::string other_id = other.value()["id"];
  auto slow = srv_.add_file("/cdn/slow.jar", "slow bytes");
  Json files = Json::array({mrpack_file("mods/slow.jar", slow.url, slow.sha1)});
  srv_.add_file("/p.mrpack",
                build_mrpack(mrpack_index("Slow Pack", {{"minecraft", "1.20.1"}}, files)));
  srv_.hold("/cdn/slow.jar");
  Json args = {{"mrpack_url", srv_.url("/p.mrpack")},
               {"project_id", "p"},
               {"version_id", "v"},
               {"version_number", "1"}};
  auto pending =
      testing_support::call_async(state(), "install_modpack", Json{{"args", args}}.dump(), app_);
  ASSERT_TRUE(testing_support::wait_until([&] { return srv_.held("/cdn/slow.jar") == 1; }))
      << pending.wait().json;

  const auto quick = std::chrono::seconds(10);
  auto list = call(state(), "list_instances", "{}", nullptr, quick);
  ASSERT_TRUE(list.ok) << list.json;
  ASSERT_EQ(list.value().size(), 2u);
  const std::string id = list.value()[1]["id"];
  EXPECT_EQ(list.value()[1]["name"], "Slow Pack");
  auto id_arg = [](const std::string& key, const std::string& id) {
    return Json{{key, id}}.dump();
  };
  // The pack's instance cannot be played or deleted yet.
  for (auto [command, key] :
       {std::pair{"launch_instance", "instanceId"}, std::pair{"delete_instance", "id"}}) {
    auto r = call(state(), command, id_arg(key, id), nullptr, quick);
    EXPECT_EQ(r.error(), "instance already running: " + id) << command;
  }
  // Everything else goes on.
  auto created =
      call(state(), "create_instance", R"({"name":"New","versionId":"1.20.1"})", nullptr, quick);
  EXPECT_TRUE(created.ok) << created.json;
  auto renamed = call(state(), "rename_instance", Json{{"id", other_id}, {"name", "O"}}.dump(),
                      nullptr, quick);
  EXPECT_TRUE(renamed.ok) << renamed.json;
  auto deleted = call(state(), "delete_instance", id_arg("id", other_id), nullptr, quick);
  EXPECT_TRUE(deleted.ok) << deleted.json;
  EXPECT_FALSE(pending.answered());

  srv_.release("/cdn/slow.jar");
  auto r = pending.wait();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), id);
  EXPECT_EQ(read_text(root() / "instances" / id / "mods" / "slow.jar"), "slow bytes");
  // Its files are in: the instance is free.
  EXPECT_TRUE(state().running_games->lock()->empty());
  EXPECT_TRUE(call(state(), "delete_instance", id_arg("id", id)).ok);
}

// A pack that fails after its instance was made frees the instance too.
TEST_F(ModpackInstall, AFailedPackFreesItsInstance) {
  auto a = srv_.add_file("/cdn/a.jar", "real a");
  Json files = Json::array({mrpack_file("mods/a.jar", a.url, std::string(40, 'f'))});
  srv_.add_file("/p.mrpack", build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}, files)));
  ASSERT_FALSE(install("/p.mrpack").ok);
  auto list = instances();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(state().running_games->lock()->empty());
  EXPECT_TRUE(call(state(), "delete_instance", Json{{"id", list[0]["id"]}}.dump()).ok);
}

}  // namespace
