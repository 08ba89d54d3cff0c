#pragma once
// The worlds of the tuning tests: the tuning commands over a fresh data directory, and the FPS and
// mega boosts against a loopback Modrinth with every slug served and a stand-in lspci on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"

namespace tuning_test {

namespace fs = std::filesystem;
using J = nlohmann::json;
using testing_support::call;
using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::RecordedRequest;
using testing_support::ScopedEnv;
using testing_support::StateTest;
using testing_support::write_text;

inline constexpr const char* kCode = "Zq7-kP2m!x9A";

class TuningCommands : public StateTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StateTest::SetUp());
    state().tuning_access = std::make_shared<tuning::AccessGate>(std::string(kCode));
  }
  void unlock() {
    ASSERT_EQ(cmd("tuning_check_password", json_of({{"password", kCode}})).json, "true");
  }
  static std::string json_of(const nlohmann::json& j) { return j.dump(); }
  fs::path inst(const std::string& id) const { return root() / "instances" / id; }
  testing_support::Reply cmd(const char* name, const std::string& args = "{}") {
    return call(state(), name, args);
  }
  std::string create() {
    auto r = cmd("create_instance", R"({"name":"n","versionId":"1.20.1"})");
    EXPECT_TRUE(r.ok) << r.json;
    return r.value()["id"];
  }
  nlohmann::json settings_file() {
    return nlohmann::json::parse(read_text(root() / "settings.json"));
  }
};

inline const std::vector<std::string> kFabric = {
    "sodium",      "lithium",         "ferrite-core", "entityculling",
    "dynamic-fps", "immediatelyfast", "krypton",      "loadmyresources"};
inline const std::vector<std::string> kForge = {"embeddium", "ferrite-core", "entityculling",
                                                "modernfix", "dynamic-fps"};

class Boosts : public StateTest {
 protected:
  void SetUp() override {
    Endpoints e;
    e.modrinth_api = srv_.url("/modrinth");
    ASSERT_TRUE(start(e));
    state().tuning_access = std::make_shared<tuning::AccessGate>(std::string("abcdefghijkl"));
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
  fs::path mods() const { return mods::mods_dir(paths(), testing_support::plain(id_)); }
  testing_support::Reply cmd(const char* name, const J& args) {
    return call(state(), name, args.dump(), app_);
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
    fs::path bin = tmp() / "bin";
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

  FixtureServer srv_;
  std::shared_ptr<testing_support::RecordingApp> app_ =
      std::make_shared<testing_support::RecordingApp>();
  std::unique_ptr<ScopedEnv> path_;
  std::string id_;
};

}  // namespace tuning_test
