// Installing a mod or another resource file into an instance, downloading from a loopback
// server: the origin recorded and older files of the project switched off, failed downloads, and
// part files that never take the place of a file already there.
#include "mods/mods.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "core/logging.hpp"
#include "mods/mods_world.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::StateTest;
using testing_support::write_text;

namespace {

using namespace mods_test;

class FetchedFiles : public StateTest {
 protected:
  FixtureServer srv_;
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

TEST_F(FetchedFiles, APartFileNeverTakesTheNameOfAFileThere) {
  auto part_mod = srv_.add_file("/cdn/y.jar.part", "a mod named like a part file");
  auto mod = srv_.add_file("/cdn/y.jar", "the mod y");
  auto keep = srv_.add_file("/cdn/keep.part", "a good pack");
  auto other = srv_.add_file("/cdn/other.part", std::string(100000, 'o'));
  auto install_mod = [&](const FixtureServer::File& f, const std::string& name) {
    Json args = {{"instance_id", "i1"}, {"url", f.url}, {"filename", name}};
    return call(state(), "install_mod", Json{{"args", args}}.dump());
  };
  auto install_resource = [&](const FixtureServer::File& f, const std::string& name,
                              Json sha1 = nullptr) {
    Json args = {{"instanceId", "i1"},
                 {"subdir", "resourcepacks"},
                 {"url", f.url},
                 {"filename", name},
                 {"sha1", sha1}};
    return call(state(), "install_resource", args.dump());
  };
  // y.jar goes through "y.jar.part", the name of a mod already installed: it takes another.
  ASSERT_TRUE(install_mod(part_mod, "y.jar.part").ok);
  ASSERT_TRUE(install_mod(mod, "y.jar").ok);
  const fs::path mods = mods::mods_dir(paths(), testing_support::plain("i1"));
  EXPECT_EQ(read_text(mods / "y.jar.part"), "a mod named like a part file");
  EXPECT_EQ(read_text(mods / "y.jar"), "the mod y");
  // keep.part's own part name is keep.part itself: a failed download must not take it away.
  ASSERT_TRUE(install_resource(keep, "keep.part").ok);
  const fs::path packs = root() / "instances" / "i1" / "resourcepacks";
  auto r = install_resource(other, "keep.part", std::string(40, '0'));
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "hash mismatch for " + (packs / "keep.part").string());
  EXPECT_EQ(read_text(packs / "keep.part"), "a good pack");
  EXPECT_EQ(std::distance(fs::directory_iterator(packs), fs::directory_iterator()), 1);
  // And a good one replaces it as it should.
  auto fresh = srv_.add_file("/cdn/fresh.part", "a newer pack");
  ASSERT_TRUE(install_resource(fresh, "keep.part").ok);
  EXPECT_EQ(read_text(packs / "keep.part"), "a newer pack");
  EXPECT_EQ(std::distance(fs::directory_iterator(packs), fs::directory_iterator()), 1);
}

}  // namespace
