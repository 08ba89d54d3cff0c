// The mod and resource commands through the real dispatcher, downloading from a loopback server.
#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "core/logging.hpp"
#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

class ModCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = AppState::init_at(Paths(root()));
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
  }
  fs::path root() const { return tmp_.path() / "ZarviLauncher"; }
  Paths paths() const { return Paths(root()); }
  fs::path mods() const { return mods::mods_dir(paths(), testing_support::plain("i1")); }
  testing_support::Reply cmd(const char* name, const nlohmann::json& args) {
    return call(*state_, name, args.dump());
  }
  testing_support::Reply install(nlohmann::json args) {
    if (!args.contains("instance_id")) args["instance_id"] = "i1";
    return cmd("install_mod", {{"args", args}});
  }
  std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir tmp_;
  FixtureServer srv_;
  std::unique_ptr<AppState> state_;
};

TEST_F(ModCommands, InstallRecordsOriginAndSwitchesOffTheOldVersion) {
  auto v1 = srv_.add_file("/cdn/sodium-1.jar", "version one");
  auto v2 = srv_.add_file("/cdn/sodium-2.jar", "version two!");
  auto r1 = install({{"url", v1.url},
                     {"filename", "sodium-1.jar"},
                     {"sha1", v1.sha1},
                     {"project_id", "AANobbMI"},
                     {"version_id", "a1"},
                     {"version_number", "0.5.0"},
                     {"project_title", "Sodium"}});
  ASSERT_TRUE(r1.ok) << r1.json;
  EXPECT_EQ(r1.value(), nlohmann::json::parse(R"({"filename":"sodium-1.jar","size":11,
    "enabled":true,"project_id":"AANobbMI","version_id":"a1","version_number":"0.5.0",
    "project_title":"Sodium","icon_url":null})"));
  auto r2 = install({{"url", v2.url},
                     {"filename", "sodium-2.jar"},
                     {"project_id", "AANobbMI"},
                     {"version_id", "a2"},
                     {"version_number", "0.5.1"}});
  ASSERT_TRUE(r2.ok) << r2.json;
  // The older file of the same project no longer loads beside the new one.
  EXPECT_EQ(names(mods()), (std::vector<std::string>{"sodium-1.jar.disabled", "sodium-2.jar"}));
  auto listed = cmd("list_instance_mods", {{"instanceId", "i1"}}).value();
  ASSERT_EQ(listed.size(), 2u);
  auto meta =
      nlohmann::json::parse(read_text(mods::meta_path(paths(), testing_support::plain("i1"))));
  EXPECT_EQ(meta["mods"]["sodium-2.jar"]["version_number"], "0.5.1");
  EXPECT_EQ(meta["mods"]["sodium-1.jar"]["version_id"], "a1");
}

TEST_F(ModCommands, AnOldVersionThatCannotBeSwitchedOffStaysAndTheInstallSucceeds) {
  // What the mods module logs during the test.
  std::ostringstream log;
  auto logger = logging::logger("zarvi_launcher_lib::mods");
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  logger->sinks().push_back(sink);

  auto v2 = srv_.add_file("/cdn/m-2.jar", "two");
  write_text(mods() / "m-1.jar", "one, on");
  write_text(mods() / "m-1.jar.disabled", "one, kept off");
  write_text(mods() / "n-1.jar", "other old file of the project");
  write_text(mods::meta_path(paths(), testing_support::plain("i1")),
             R"({"mods":{"m-1.jar":{"project_id":"P","version_id":"a","version_number":"1"},
                         "n-1.jar":{"project_id":"P","version_id":"n","version_number":"1"}}})");
  auto r = install({{"url", v2.url},
                    {"filename", "m-2.jar"},
                    {"project_id", "P"},
                    {"version_id", "b"},
                    {"version_number", "2"}});
  logger->sinks().pop_back();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), nlohmann::json::parse(R"({"filename":"m-2.jar","size":3,"enabled":true,
    "project_id":"P","version_id":"b","version_number":"2","project_title":null,
    "icon_url":null})"));
  // The switch never replaces a disabled file: m-1.jar stays on, the one beside it goes off.
  EXPECT_EQ(read_text(mods() / "m-1.jar"), "one, on");
  EXPECT_EQ(read_text(mods() / "m-1.jar.disabled"), "one, kept off");
  EXPECT_EQ(names(mods()), (std::vector<std::string>{"m-1.jar", "m-1.jar.disabled", "m-2.jar",
                                                     "n-1.jar.disabled"}));
  EXPECT_NE(read_text(mods::meta_path(paths(), testing_support::plain("i1"))).find("m-2.jar"),
            std::string::npos);
  EXPECT_NE(log.str().find("instance i1: m-1.jar stays enabled beside m-2.jar of the same "
                           "project: switching it off to m-1.jar.disabled failed: io: File exists "
                           "(os error 17)"),
            std::string::npos)
      << log.str();
}

TEST_F(ModCommands, WithoutAllThreeIdsNoOriginIsRecorded) {
  auto f = srv_.add_file("/cdn/a.jar", "");
  auto r = install({{"url", f.url},
                    {"filename", "a.jar"},
                    {"project_id", "p"},
                    {"version_id", "v"},
                    {"project_title", "T"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["size"], 0);
  EXPECT_TRUE(r.value()["project_title"].is_null());
  EXPECT_FALSE(fs::exists(mods::meta_path(paths(), testing_support::plain("i1"))));
}

TEST_F(ModCommands, FailedDownloadsLeaveTheTargetAndNoPartFile) {
  auto f = srv_.add_file("/cdn/a.jar", "new body");
  srv_.add_file("/cdn/cut.jar", std::string(100000, 'x'));
  srv_.cut_body("/cdn/cut.jar", 5000);
  write_text(mods() / "a.jar", "old body");
  struct Case {
    std::string url;
    std::optional<std::string> sha1;
    std::string error_prefix;
  } cases[] = {
      {f.url, std::string(40, '0'), "hash mismatch for " + (mods() / "a.jar").string()},
      {f.url, "", "hash mismatch for "},
      {f.url,
       [&] {
         std::string up = f.sha1;
         for (auto& ch : up) ch = static_cast<char>(toupper(ch));
         return up;
       }(),
       "hash mismatch for "},
      {srv_.url("/cdn/missing.jar"), std::nullopt, "http: HTTP status client error (404"},
      {srv_.url("/cdn/cut.jar"), std::nullopt, "http: "},
      {"file:///etc/passwd", std::nullopt, "http: "},
  };
  for (const auto& c : cases) {
    nlohmann::json args = {{"url", c.url}, {"filename", "a.jar"}};
    if (c.sha1) args["sha1"] = *c.sha1;
    auto r = install(args);
    ASSERT_FALSE(r.ok) << c.url;
    EXPECT_TRUE(r.error().starts_with(c.error_prefix)) << r.error();
    EXPECT_EQ(read_text(mods() / "a.jar"), "old body");
    EXPECT_EQ(names(mods()), std::vector<std::string>{"a.jar"}) << c.url;
  }
}

TEST_F(ModCommands, BadNamesIdsAndSubdirsCreateNothing) {
  auto f = srv_.add_file("/cdn/p.zip", "pack");
  struct Case {
    const char* command;
    nlohmann::json args;
    std::string error;
  } cases[] = {
      {"install_mod",
       {{"args", {{"instance_id", "i1"}, {"url", f.url}, {"filename", "a/b"}}}},
       "invalid filename"},
      {"install_mod",
       {{"args", {{"instance_id", "../x"}, {"url", f.url}, {"filename", "a.jar"}}}},
       "instance not found: ../x"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", ".."}, {"url", f.url}, {"filename", "a/b"}},
       "invalid filename"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "a/b"}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", ""}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "."}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "a\\b"}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", ".."}, {"subdir", "resourcepacks"}, {"url", f.url}, {"filename", "p.zip"}},
       "instance not found: .."},
      {"list_instance_mods", {{"instanceId", "a/b"}}, "instance not found: a/b"},
      {"set_mod_enabled",
       {{"instanceId", "i1"}, {"filename", "a\\b"}, {"enabled", true}},
       "invalid filename"},
      {"remove_instance_mod",
       {{"instanceId", ".."}, {"filename", "a.jar"}},
       "instance not found: .."},
  };
  for (const auto& c : cases) {
    auto r = cmd(c.command, c.args);
    ASSERT_FALSE(r.ok) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
  }
  EXPECT_TRUE(names(root() / "instances").empty());
  EXPECT_EQ(srv_.count("/cdn/p.zip"), 0u);
}

TEST_F(ModCommands, ResourceGoesIntoItsFolderAndAnswersTheName) {
  auto f = srv_.add_file("/cdn/BSL.zip", "shader");
  auto r = cmd("install_resource", {{"instanceId", "i1"},
                                    {"subdir", "shaderpacks"},
                                    {"url", f.url},
                                    {"filename", "BSL.zip"},
                                    {"sha1", f.sha1}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), "BSL.zip");
  EXPECT_EQ(read_text(root() / "instances" / "i1" / "shaderpacks" / "BSL.zip"), "shader");
}

TEST_F(ModCommands, SwitchAndRemoveThroughTheCommands) {
  write_text(mods() / "a.jar", "a");
  ASSERT_TRUE(
      cmd("set_mod_enabled", {{"instanceId", "i1"}, {"filename", "a.jar"}, {"enabled", false}}).ok);
  auto l = cmd("list_instance_mods", {{"instanceId", "i1"}}).value();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["enabled"], false);
  EXPECT_EQ(l[0]["filename"], "a.jar");
  auto rm = cmd("remove_instance_mod", {{"instanceId", "i1"}, {"filename", "a.jar"}});
  ASSERT_TRUE(rm.ok) << rm.json;
  EXPECT_TRUE(rm.value().is_null());
  EXPECT_TRUE(cmd("list_instance_mods", {{"instanceId", "i1"}}).value().empty());
  EXPECT_EQ(read_text(mods::meta_path(paths(), testing_support::plain("i1"))),
            "{\n  \"mods\": {}\n}");
}

}  // namespace
