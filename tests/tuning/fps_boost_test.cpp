// The FPS boost against a loopback Modrinth: the slugs per loader, the requests on the wire, the
// files with their origin, the skip reasons and the progress events.
#include "tuning/fps_boost.hpp"

#include <gtest/gtest.h>

#include "tuning/tuning_world.hpp"

namespace {

using namespace tuning_test;

// Runs the boost four times on one instance, so later rounds meet the files of earlier ones and
// must still report every mod as installed.
TEST_F(Boosts, SlugListPerLoader) {
  const std::pair<const char*, const std::vector<std::string>*> cases[] = {
      {"fabric", &kFabric}, {"quilt", &kFabric}, {"forge", &kForge}, {"neoforge", &kForge}};
  for (const auto& [name, slugs] : cases) {
    loader(name);
    srv_.clear_log();
    // The server's log can be cleared but the recorder only grows, so the events of earlier rounds
    // are counted here and skipped in the comparison below.
    auto before = app_->events_named("install:progress").size();
    auto r = cmd("fps_boost", {{"instanceId", id_}});
    ASSERT_TRUE(r.ok) << r.json;
    std::vector<std::string> want_lookups, want_installed;
    for (const auto& s : *slugs) {
      // The quotes are percent-encoded while the brackets go out as they are. Quilt shares
      // Fabric's slugs but asks under its own name, so its lookups contain loaders=[%22quilt%22].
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

// The older file is recognised by the project id in its recorded origin, not by its name, and is
// switched off by renaming instead of being deleted.
TEST_F(Boosts, InstalledFilesCarryTheirOriginAndReplaceOlderFiles) {
  loader("fabric");
  // An older build of sodium with its origin, and a file of another name from the same project.
  write_text(mods() / "sodium-0.9.jar", "old");
  // P-sodium is the project id the new build carries too; this entry is what links the old jar to
  // it.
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

// The old jar's disabled name is already taken, so switching it off would overwrite another file.
// Both old files must keep their contents, and the mod still counts as installed because its new
// jar arrived.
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

// Each slug but the last fails at a different point: an empty list, an HTTP error, a body that is
// no JSON, a malformed entry, no primary file, a wrong hash and a bad file name. The first four
// share one reason, since a list that cannot be used counts as no version.
TEST_F(Boosts, SkipReasons) {
  loader("fabric");
  versions("sodium", "[]");
  versions("lithium", "gone", 404);
  versions("ferrite-core", "<html>");
  // One entry lacking a required field spoils the whole list.
  versions("entityculling",
           R"([{"id":"v","project_id":"P","version_number":"1","files":[]},{"id":"w"}])");
  // The list is valid and holds a file, but primary is false, and no other file is taken in its
  // place.
  versions("dynamic-fps", R"([{"id":"v","project_id":"P-dynamic-fps","version_number":"1",
      "files":[{"hashes":{"sha1":"a"},"url":"u","filename":"x.jar","primary":false}]}])");
  // Forty hex digits have the form of a SHA-1 but do not match the served jar, so the mod is
  // refused only after its download.
  versions("immediatelyfast", J::array({{{"id", "v"},
                                         {"project_id", "P-immediatelyfast"},
                                         {"version_number", "1"},
                                         {"files",
                                          {{{"hashes", {{"sha1", std::string(40, 'a')}}},
                                            {"url", srv_.url("/cdn/immediatelyfast-1.0.jar")},
                                            {"filename", "if.jar"},
                                            {"primary", true}}}}}})
                                  .dump());
  // The name would lead out of the mods folder, so it must be refused as a name and never joined
  // to a path.
  versions("krypton", R"([{"id":"v","project_id":"P-krypton","version_number":"1",
      "files":[{"hashes":{"sha1":"a"},"url":"u","filename":"../evil.jar","primary":true}]}])");
  project("loadmyresources", "gone", 500);  // only the title is lost
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  const std::string none = "keine Version für 1.20.1 + fabric";
  // Skips are listed in slug order. The one installed mod shows its slug because the lookup of its
  // title failed.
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
  // A skipped mod reports the same progress as an installed one, so the sequence equals that of a
  // run without skips.
  EXPECT_EQ(stages(), expected_stages(kFabric));
  EXPECT_FALSE(fs::exists(mods() / "if.jar"));
  // A failed hash check must leave neither the final file nor the partial download.
  EXPECT_FALSE(fs::exists(mods() / "if.jar.part"));
  EXPECT_FALSE(fs::exists(tmp() / "evil.jar"));
  auto entry = J::parse(read_text(
      mods::meta_path(paths(), testing_support::plain(id_))))["mods"]["loadmyresources-1.0.jar"];
  EXPECT_EQ(entry["project_title"], "loadmyresources");
  EXPECT_TRUE(entry["icon_url"].is_null());
  // Requests: a skip at the version list costs one, a missing primary file two.
  EXPECT_EQ(srv_.count("/modrinth/v2/project/P-dynamic-fps"), 1u);
  EXPECT_EQ(srv_.count("/modrinth/v2/project/P-sodium"), 0u);
}

// An answer that starts and then breaks off counts as no version, unlike a connection that fails
// outright, whose reason begins with "http: ". The other four mods are still installed.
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
  // Port 1 on the loopback address is expected to have no listener, so connections are refused at
  // once and the test needs no real network.
  e.modrinth_api = "http://127.0.0.1:1";
  state().endpoints = std::make_shared<const Endpoints>(e);
  auto r = cmd("fps_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  const J value = r.value();
  EXPECT_EQ(value["installed"], J::array());
  // Checked before the loop, which would pass without testing anything on an empty list. Only the
  // prefix of each reason is compared, as the rest depends on the connection error.
  ASSERT_EQ(value["skipped"].size(), kForge.size());
  for (const auto& s : value["skipped"])
    EXPECT_TRUE(s["reason"].get<std::string>().starts_with("http: ")) << s;
  EXPECT_EQ(stages(), expected_stages(kForge));
}

}  // namespace
