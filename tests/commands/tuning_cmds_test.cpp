// The tuning commands through the real dispatcher, against a temporary data directory: the
// gate, the argument rules, the presets, the resource packs and the FPS boost's refusal.
#include <gtest/gtest.h>

#include "tuning/tuning_world.hpp"

namespace {

using namespace tuning_test;

// Each gated command is called twice with the same arguments, once while locked and once after
// unlock(). As only the gate changes between the two rounds, the first round's errors can't come
// from bad arguments.
TEST_F(TuningCommands, LockedUntilTheRightCode) {
  const char* gated[][2] = {
      {"tuning_set_fast_start", R"({"enabled":true})"},
      {"tuning_set_aikar_flags", R"({"enabled":true})"},
      {"tuning_set_pvp_boost", R"({"instanceId":"i","enable":true})"},
      {"tuning_ultra_boost", R"({"instanceId":"i"})"},
      {"tuning_revert_ultra_boost", R"({"instanceId":"i"})"},
      {"tuning_list_resourcepacks", R"({"instanceId":"i"})"},
      {"tuning_set_resourcepack_enabled",
       R"({"instanceId":"i","filename":"a.zip","enabled":true})"},
      {"tuning_disable_all_resourcepacks", R"({"instanceId":"i"})"},
  };
  // The near misses are an empty code, another text, the right code with one space after it, and a
  // string of 1 MiB (1 << 20 bytes). The third would pass if only a prefix were compared or the
  // input were trimmed.
  for (const std::string& wrong : {std::string(""), std::string("zq7-kp2m!x9a"),
                                   std::string(kCode) + " ", std::string(1 << 20, 'x')})
    EXPECT_EQ(cmd("tuning_check_password", json_of({{"password", wrong}})).json, "false");
  for (auto& g : gated) {
    auto r = cmd(g[0], g[1]);
    EXPECT_FALSE(r.ok) << g[0];
    EXPECT_EQ(r.error(), "tuning locked") << g[0];
  }
  // A refusal must come before any work, so the eight refused calls may leave neither an instance
  // folder nor a settings file behind.
  EXPECT_FALSE(fs::exists(inst("i")));
  EXPECT_FALSE(fs::exists(root() / "settings.json"));
  // The adapter detection is not gated.
  EXPECT_TRUE(cmd("tuning_detect_gpu").ok);
  unlock();
  // inst("i") did not exist a moment ago, so these calls also show that an instance without a
  // folder is accepted.
  for (auto& g : gated) EXPECT_TRUE(cmd(g[0], g[1]).ok) << g[0];
}

TEST_F(TuningCommands, MissingPasswordIsTheBridgesArgumentError) {
  auto r = cmd("tuning_check_password", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error().find("password"), std::string::npos) << r.error();
  EXPECT_FALSE(state().tuning_access->unlocked());
}

TEST_F(TuningCommands, NoConfiguredCodeNeverUnlocks) {
  // Replaces the fixture's gate with one that holds no code. The empty password is the case to
  // watch: it must not count as equal to an absent code.
  state().tuning_access = std::make_shared<tuning::AccessGate>(std::nullopt);
  EXPECT_EQ(cmd("tuning_check_password", R"({"password":""})").json, "false");
  EXPECT_EQ(cmd("tuning_set_fast_start", R"({"enabled":true})").error(), "tuning locked");
}

TEST_F(TuningCommands, BadInstanceIdsTouchNothing) {
  unlock();
  // The explicit length 4 keeps the NUL byte inside the string. Built from the literal alone, it
  // would end at the NUL and merely repeat the ".." case.
  const std::string ids[] = {"..", ".", "", "a/b", std::string("..\0x", 4), "a\\b"};
  const char* commands[] = {"tuning_set_pvp_boost",
                            "tuning_ultra_boost",
                            "tuning_revert_ultra_boost",
                            "tuning_list_resourcepacks",
                            "tuning_set_resourcepack_enabled",
                            "tuning_disable_all_resourcepacks"};
  for (const auto& id : ids) {
    // One object carries the arguments of all six commands, so no call can fail for a missing
    // argument before its id is looked at.
    nlohmann::json args = {
        {"instanceId", id}, {"enable", true}, {"filename", "a.zip"}, {"enabled", true}};
    for (const char* c : commands) {
      auto r = cmd(c, args.dump());
      EXPECT_FALSE(r.ok) << c;
      EXPECT_EQ(r.error(), "instance not found: " + id) << c;
    }
  }
  // The folder above "instances" is where an id of ".." would lead, so a file written through it
  // would show up here, beside the settings.
  EXPECT_FALSE(fs::exists(root() / "options.txt"));
  EXPECT_FALSE(fs::exists(root() / "mods"));
  EXPECT_TRUE(fs::is_empty(root() / "instances"));
  EXPECT_FALSE(fs::exists(root() / "settings.json"));
}

TEST_F(TuningCommands, PresetsSetOneFlagEach) {
  unlock();
  write_text(
      root() / "settings.json",
      R"({"default_min_ram_mb":2048,"default_max_ram_mb":4096,"java_path":null,"gc":"g1","aikar_flags":true})");
  // Running SetUp again makes the fixture start over with the file just written, and the gate has
  // to be opened once more after it.
  SetUp();  // read that file
  unlock();
  // The second round sets a flag that is already set, which must succeed with the same answer.
  for (int k = 0; k < 2; ++k) {
    auto r = cmd("tuning_set_fast_start", R"({"enabled":true})");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
  }
  auto s = settings_file();
  EXPECT_EQ(s["fast_start"], true);
  // This flag was true in the file and differs from its default of false, so finding it still true
  // shows that the write kept the other settings and did not reset them.
  EXPECT_EQ(s["aikar_flags"], true);
  EXPECT_EQ(s["default_min_ram_mb"], 2048);
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":false})").ok);
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_EQ(settings_file()["fast_start"], true);
}

TEST_F(TuningCommands, ResourcePacks) {
  unlock();
  fs::path packs = inst("p") / "resourcepacks";
  write_text(packs / "B.zip", "bb");
  write_text(packs / "a.zip.disabled", "a");
  // The listing strips ".disabled" from the name and reports it as enabled=false. The order
  // ignores case: by bytes "B.zip" would come before "a.zip".
  EXPECT_EQ(
      cmd("tuning_list_resourcepacks", R"({"instanceId":"p"})").json,
      R"([{"filename":"a.zip","enabled":false,"size":1},{"filename":"B.zip","enabled":true,"size":2}])");
  EXPECT_EQ(cmd("tuning_set_resourcepack_enabled",
                R"({"instanceId":"p","filename":"a.zip","enabled":true})")
                .json,
            "null");
  EXPECT_EQ(cmd("tuning_set_resourcepack_enabled",
                R"({"instanceId":"p","filename":"../a.zip","enabled":true})")
                .error(),
            "invalid filename");
  // The call above turned a.zip on, so two packs are enabled by now and the count returned is 2.
  EXPECT_EQ(cmd("tuning_disable_all_resourcepacks", R"({"instanceId":"p"})").json, "2");
  EXPECT_TRUE(fs::exists(packs / "a.zip.disabled"));
  EXPECT_TRUE(fs::exists(packs / "B.zip.disabled"));
}

TEST_F(Boosts, RefusedBeforeAnyRequest) {
  auto vanilla = cmd("fps_boost", {{"instanceId", id_}});
  EXPECT_EQ(vanilla.error(),
            "FPS-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  auto missing = cmd("fps_boost", {{"instanceId", "nope"}});
  EXPECT_EQ(missing.error(), "instance not found: nope");
  // Both refusals have to happen before the first download and before any progress event, so the
  // server and the app must have seen nothing.
  EXPECT_TRUE(srv_.requests().empty());
  EXPECT_TRUE(app_->events().empty());
}

}  // namespace
