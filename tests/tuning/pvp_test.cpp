// The PvP boost's fragment rule and its renames in a real mods folder.
#include "tuning/pvp.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "core/text.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::plain;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Returns a set because directory iteration has no fixed order. Comparing the whole set also
// catches stray or lost entries.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(PvpBoost, FragmentRule) {
  const std::pair<const char*, bool> cases[] = {
      {"VoiceChat-Fabric-2.5.jar", true},
      {"Foo-Essential-1.0.JAR", true},
      {"essential 1.jar", true},
      {"essential_x.jar", true},
      {"essential.jar",
       false},  // no fragment: "essential" must be followed by one of " ", "_", "-"
      {"sodium.jar", false},
      {"carpet.jar", false},
      {"carpet-extra.jar", true},
      {"TierTagger.jar", true},
      {"ShulkerBoxTooltip-4.jar", true},
      // U+212A KELVIN SIGN lower-cases to "k".
      {"Shul\xE2\x84\xAA"
       "erBoxTooltip.jar",
       true},
  };
  for (const auto& [name, hit] : cases)
    EXPECT_EQ(tuning::pvp_matches(text::to_lower(name)), hit) << name;
}

TEST(PvpBoost, SwitchesOffAndBackInListingOrder) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path mods = tmp.path() / "instances" / "i" / "mods";
  for (auto n : {"VoiceChat-Fabric-2.5.jar", "Foo-Essential-1.0.JAR", "sodium.jar", "voicechat.zip",
                 "voicechat.jar.disabled.disabled"})
    write_text(mods / n, n);
  fs::create_directory(mods / "waveycapes.jar");  // a folder is renamed like a file
  write_text(mods / std::string("voicechat-\xFF.jar"), "not utf-8");

  auto off = tuning::apply_pvp_boost(paths, plain("i"), true);
  ASSERT_TRUE(off.ok()) << off.error().text();
  EXPECT_TRUE(off->enabled.empty());
  std::vector<std::string> disabled = off->disabled;
  std::sort(disabled.begin(), disabled.end());
  EXPECT_EQ(disabled, (std::vector<std::string>{"Foo-Essential-1.0.JAR", "VoiceChat-Fabric-2.5.jar",
                                                "waveycapes.jar"}));
  EXPECT_EQ(
      names_in(mods),
      (std::set<std::string>{"Foo-Essential-1.0.jar.disabled", "VoiceChat-Fabric-2.5.jar.disabled",
                             "sodium.jar", "voicechat.zip", "voicechat.jar.disabled.disabled",
                             "waveycapes.jar.disabled", "voicechat-\xFF.jar"}));
  EXPECT_EQ(read_text(mods / "VoiceChat-Fabric-2.5.jar.disabled"), "VoiceChat-Fabric-2.5.jar");

  auto again = tuning::apply_pvp_boost(paths, plain("i"), true);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->disabled.empty());

  auto on = tuning::apply_pvp_boost(paths, plain("i"), false);
  ASSERT_TRUE(on.ok());
  std::vector<std::string> enabled = on->enabled;
  std::sort(enabled.begin(), enabled.end());
  EXPECT_EQ(enabled, (std::vector<std::string>{"Foo-Essential-1.0.jar", "VoiceChat-Fabric-2.5.jar",
                                               "waveycapes.jar"}));
  EXPECT_TRUE(fs::exists(mods / "voicechat.jar.disabled.disabled"));
}

TEST(PvpBoost, UpperCaseDisabledSuffixIsRestored) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path mods = tmp.path() / "instances" / "i" / "mods";
  write_text(mods / "voicechat.jar.DISABLED", "x");
  write_text(mods / "Foo.JAR.Disabled", "y");
  auto on = tuning::apply_pvp_boost(paths, plain("i"), false);
  ASSERT_TRUE(on.ok());
  EXPECT_EQ(on->enabled.size(), 0u + 1u);  // Foo has no fragment
  EXPECT_EQ(on->enabled[0], "voicechat.jar");
  EXPECT_TRUE(fs::exists(mods / "voicechat.jar"));
}

TEST(PvpBoost, MissingFolderIsCreated) {
  TempDir tmp;
  Paths paths(tmp.path());
  auto r = tuning::apply_pvp_boost(paths, plain("new"), true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->to_json().dump(), R"({"disabled":[],"enabled":[]})");
  EXPECT_TRUE(fs::is_directory(tmp.path() / "instances" / "new" / "mods"));
}

TEST(PvpBoost, ExistingTargetIsNeverReplaced) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path mods = tmp.path() / "instances" / "i" / "mods";
  write_text(mods / "voicechat.jar", "new");
  write_text(mods / "voicechat.jar.disabled", "old");
  for (bool enable : {true, false}) {
    auto r = tuning::apply_pvp_boost(paths, plain("i"), enable);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "io: File exists (os error 17)");
    EXPECT_EQ(read_text(mods / "voicechat.jar"), "new");
    EXPECT_EQ(read_text(mods / "voicechat.jar.disabled"), "old");
  }
}

TEST(PvpBoost, FailedRenameStopsAndKeepsEarlierRenames) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path mods = tmp.path() / "instances" / "i" / "mods";
  for (int k = 0; k < 5; ++k) write_text(mods / ("voicechat-" + std::to_string(k) + ".jar"), "x");
  write_text(mods / "voicechat-2.jar.disabled", "blocks the third");
  auto r = tuning::apply_pvp_boost(paths, plain("i"), true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(read_text(mods / "voicechat-2.jar.disabled"), "blocks the third");
  EXPECT_TRUE(fs::exists(mods / "voicechat-2.jar"));
}

}  // namespace
