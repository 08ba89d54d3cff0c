// The boosts that run several steps: the PvP boost with its choice recorded, the ultra boost and
// its revert with their settings, and the mega boost (adapter, FPS mods with the Nvidium rule,
// renderer files, ultra boost).
#include "tuning/boosts.hpp"

#include <gtest/gtest.h>

#include "tuning/option_file.hpp"
#include "tuning/tuning_world.hpp"

namespace {

using namespace tuning_test;

// Turning the boost on switches the voice chat jar off, and turning it off brings the jar back, so
// the same file moves from "disabled" to "enabled" in the answers. The recorded choice is checked
// once in the file on disk and once through list_instances.
TEST_F(TuningCommands, PvpBoostRecordsTheChoiceOnStoredInstancesOnly) {
  unlock();
  std::string id = create();
  write_text(inst(id) / "mods" / "voicechat-1.jar", "v");
  auto off = cmd("tuning_set_pvp_boost", json_of({{"instanceId", id}, {"enable", true}}));
  ASSERT_TRUE(off.ok) << off.json;
  EXPECT_EQ(off.json, R"({"disabled":["voicechat-1.jar"],"enabled":[]})");
  auto stored = nlohmann::json::parse(read_text(root() / "instances.json"));
  EXPECT_EQ(stored["instances"][0]["pvp_boost_enabled"], true);
  auto on = cmd("tuning_set_pvp_boost", json_of({{"instanceId", id}, {"enable", false}}));
  EXPECT_EQ(on.json, R"({"disabled":[],"enabled":["voicechat-1.jar"]})");
  EXPECT_EQ(cmd("list_instances").value()[0]["pvp_boost_enabled"], false);

  // An id of no stored instance gets its folder processed, and instances.json is not written.
  std::string before = read_text(root() / "instances.json");
  auto stray = cmd("tuning_set_pvp_boost", R"({"instanceId":"stray","enable":true})");
  // Both lists are empty because the folder held no mods; the call itself creates the mods folder.
  EXPECT_EQ(stray.json, R"({"disabled":[],"enabled":[]})");
  EXPECT_TRUE(fs::is_directory(inst("stray") / "mods"));
  EXPECT_EQ(read_text(root() / "instances.json"), before);
}

// Boosts and then reverts the same folder, which is written by hand without creating an instance:
// both commands need only the id.
TEST_F(TuningCommands, UltraBoostAndRevert) {
  unlock();
  // Switched on first, so that the false read back later proves the boost cleared the flag.
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  write_text(inst("x") / "mods" / "voicechat.jar", "v");
  // The CRLF endings and the foreign lang line are deliberate: the boost must keep lines it does
  // not own, change maxFps in place and write plain \n endings.
  write_text(inst("x") / "options.txt", "lang:de_de\r\nmaxFps:60\r\n");
  auto boost = cmd("tuning_ultra_boost", R"({"instanceId":"x"})");
  ASSERT_TRUE(boost.ok) << boost.json;
  EXPECT_EQ(
      boost.json,
      R"({"options_written":true,"sodium_written":true,"gpu_registry_set":false,"aikar_enabled":false})");
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar.disabled"));
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_EQ(read_text(inst("x") / "config" / "sodium-options.json"), tuning::kSodiumOptions);
  std::string opts = read_text(inst("x") / "options.txt");
  // Two lines of 11 characters each, newline included, make the 22 compared; what the boost adds
  // after them is left open.
  EXPECT_EQ(opts.substr(0, 22), "lang:de_de\nmaxFps:260\n");

  // The boost left the flag off, so it goes on again to show that the revert clears it too and
  // does not bring back the state before the boost.
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  auto revert = cmd("tuning_revert_ultra_boost", R"({"instanceId":"x"})");
  ASSERT_TRUE(revert.ok) << revert.json;
  EXPECT_EQ(revert.json,
            R"({"sodium_deleted":true,"options_reset":true,"gpu_registry_removed":false})");
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar"));
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_FALSE(fs::exists(inst("x") / "config" / "sodium-options.json"));
  // The revert sets a fixed 120, not the 60 the file held before the boost.
  EXPECT_EQ(read_text(inst("x") / "options.txt").substr(0, 22), "lang:de_de\nmaxFps:120\n");
}

// A directory in the place of options.txt makes writing the options fail. Everything checked
// afterwards is untouched, which fixes the order: the options come before the Sodium file, the mod
// switch and the flag, so a failure there leaves nothing half done.
TEST_F(TuningCommands, FailedUltraBoostLeavesModsAndSettings) {
  unlock();
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  write_text(inst("x") / "mods" / "voicechat.jar", "v");
  fs::create_directories(inst("x") / "options.txt");
  auto r = cmd("tuning_ultra_boost", R"({"instanceId":"x"})");
  EXPECT_EQ(r.error(), "io: Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar"));
  EXPECT_EQ(settings_file()["aikar_flags"], true);
  EXPECT_FALSE(fs::exists(inst("x") / "config"));
}

// The three false values say that there was nothing to delete or reset. The call still succeeds,
// creates the mods folder and clears the flag, but must not create an options.txt.
TEST_F(TuningCommands, RevertOfANewFolderStillSwitchesModsAndTheFlag) {
  unlock();
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  auto r = cmd("tuning_revert_ultra_boost", R"({"instanceId":"y"})");
  EXPECT_EQ(r.json,
            R"({"sodium_deleted":false,"options_reset":false,"gpu_registry_removed":false})");
  EXPECT_TRUE(fs::is_directory(inst("y") / "mods"));
  EXPECT_FALSE(fs::exists(inst("y") / "options.txt"));
  EXPECT_EQ(settings_file()["aikar_flags"], false);
}

TEST_F(Boosts, MegaBoostOnAnRtxAdapterPutsNvidiumFirst) {
  // The right password unlocks tuning for the calls that follow; without it the mega boost answers
  // "tuning locked".
  ASSERT_EQ(cmd("tuning_check_password", {{"password", "abcdefghijkl"}}).json, "true");
  loader("quilt");
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", {{"enabled", true}}).ok);
  // One line in the form of an lspci -mm listing: the second and third quoted pieces make up the
  // adapter's name, and its RTX is what turns mesh shaders on.
  set_gpu(R"(01:00.0 "VGA compatible controller" "NVIDIA Corporation" "GA106 [GeForce RTX 3060]")");
  write_text(mods() / "voicechat-2.jar", "v");
  auto r = cmd("tuning_mega_boost", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  auto v = r.value();
  EXPECT_EQ(
      v["gpu"],
      J::parse(
          R"({"vendor":"NVIDIA","name":"NVIDIA Corporation GA106 [GeForce RTX 3060]","supports_mesh_shaders":true})"));
  // Quilt shares Fabric's slugs. Nvidium goes in front of them, so it must lead both the progress
  // events and the installed list.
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
  // Positions in the raw text are compared because value() parses into an nlohmann::json, which
  // sorts its keys and would hide the order.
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
  // The log is not cleared between the two runs, so this zero covers the GTX run as well.
  EXPECT_EQ(srv_.count("/modrinth/v2/project/nvidium/version"), 0u);
  // Nvidium skipped: no properties file.
  loader("fabric");
  // The adapter is still the RTX 4090, so Nvidium is tried again; an empty version list makes it
  // the first skipped mod.
  versions("nvidium", "[]");
  auto skipped = cmd("tuning_mega_boost", {{"instanceId", id_}});
  EXPECT_EQ(skipped.value()["nvidium_installed"], false);
  EXPECT_EQ(skipped.value()["fps_mods"]["skipped"][0]["mod_id"], "nvidium");
  EXPECT_FALSE(fs::exists(root() / "instances" / id_ / "config" / "nvidium.properties"));
}

// The first three calls fail at successive checks: the lock, then the instance, then its loader.
// Each call gets past the check before it, and the empty request log shows that all three come
// before any download.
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
  // The directory makes the ultra boost fail after the FPS mods are in place. The call then
  // reports an error, yet the installed jar stays: nothing is rolled back.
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
