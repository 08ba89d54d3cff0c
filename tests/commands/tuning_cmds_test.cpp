// The tuning commands through the real dispatcher, against a temporary data directory.
#include <gtest/gtest.h>

#include "support/support.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Drives the tuning commands through the dispatcher and checks the answers together with
// settings.json, instances.json and the instance folders. SetUp swaps in an access gate that holds
// this code, and unlock() sends it through tuning_check_password. Until that has happened, the
// gated commands answer "tuning locked", so most tests start with unlock(). Several tests write
// mods or options by hand under inst(), because these commands work on a folder even when no
// stored instance has that id.
constexpr const char* kCode = "Zq7-kP2m!x9A";

class TuningCommands : public ::testing::Test {
 protected:
  // One test calls this a second time to simulate a restart. The folder is kept, but the state is
  // loaded again and the new gate is locked.
  void SetUp() override {
    auto s = AppState::init_at(Paths(root()));
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
    state_->tuning_access = std::make_shared<tuning::AccessGate>(std::string(kCode));
  }
  // A failed assertion here returns only from this helper. The calling test is marked as failed
  // but carries on.
  void unlock() {
    ASSERT_EQ(cmd("tuning_check_password", json_of({{"password", kCode}})).json, "true");
  }
  static std::string json_of(const nlohmann::json& j) { return j.dump(); }
  fs::path root() const { return tmp_.path() / "ZarviLauncher"; }
  fs::path inst(const std::string& id) const { return root() / "instances" / id; }
  // Takes the arguments as text, not as a JSON object, so tests can pass literal JSON and compare
  // it easily with the replies.
  testing_support::Reply cmd(const char* name, const std::string& args = "{}") {
    return call(*state_, name, args);
  }
  // Uses EXPECT because fatal assertions need a function that returns void.
  std::string create() {
    auto r = cmd("create_instance", R"({"name":"n","versionId":"1.20.1"})");
    EXPECT_TRUE(r.ok) << r.json;
    return r.value()["id"];
  }
  // Reads the file again on each call, so a check sees what was saved and not what the state holds
  // in memory.
  nlohmann::json settings_file() {
    return nlohmann::json::parse(read_text(root() / "settings.json"));
  }

  // Declared before state_, so the directory is removed only after the state is gone.
  TempDir tmp_;
  std::unique_ptr<AppState> state_;
};

// Runs the same commands with the same arguments before and after unlocking. Their success at the
// end shows that the lock alone caused the earlier refusals.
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
  // Near misses must fail: empty, the other letter case, and a trailing space. The last one is 1
  // << 20 = 1,048,576 characters long and must also get a plain false.
  for (const std::string& wrong : {std::string(""), std::string("zq7-kp2m!x9a"),
                                   std::string(kCode) + " ", std::string(1 << 20, 'x')})
    EXPECT_EQ(cmd("tuning_check_password", json_of({{"password", wrong}})).json, "false");
  for (auto& g : gated) {
    auto r = cmd(g[0], g[1]);
    EXPECT_FALSE(r.ok) << g[0];
    EXPECT_EQ(r.error(), "tuning locked") << g[0];
  }
  // The refusal has to come before any work, so neither the instance folder nor the settings file
  // may exist yet.
  EXPECT_FALSE(fs::exists(inst("i")));
  EXPECT_FALSE(fs::exists(root() / "settings.json"));
  // The adapter detection is not gated.
  EXPECT_TRUE(cmd("tuning_detect_gpu").ok);
  unlock();
  for (auto& g : gated) EXPECT_TRUE(cmd(g[0], g[1]).ok) << g[0];
}

// An absent argument is an error that names the field, whereas a wrong password is a normal answer
// of false. Neither opens the gate.
TEST_F(TuningCommands, MissingPasswordIsTheBridgesArgumentError) {
  auto r = cmd("tuning_check_password", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error().find("password"), std::string::npos) << r.error();
  EXPECT_FALSE(state_->tuning_access->unlocked());
}

// With no code configured, an empty password must not count as a match for the missing one.
TEST_F(TuningCommands, NoConfiguredCodeNeverUnlocks) {
  state_->tuning_access = std::make_shared<tuning::AccessGate>(std::nullopt);
  EXPECT_EQ(cmd("tuning_check_password", R"({"password":""})").json, "false");
  EXPECT_EQ(cmd("tuning_set_fast_start", R"({"enabled":true})").error(), "tuning locked");
}

TEST_F(TuningCommands, BadInstanceIdsTouchNothing) {
  unlock();
  // The explicit length 4 keeps the zero byte and the "x". Cut at the zero byte, that id would
  // turn into "..", and the error has to repeat the id in full.
  const std::string ids[] = {"..", ".", "", "a/b", std::string("..\0x", 4), "a\\b"};
  const char* commands[] = {"tuning_set_pvp_boost",
                            "tuning_ultra_boost",
                            "tuning_revert_ultra_boost",
                            "tuning_list_resourcepacks",
                            "tuning_set_resourcepack_enabled",
                            "tuning_disable_all_resourcepacks"};
  for (const auto& id : ids) {
    // One object serves all six commands. It carries both "enable" and "enabled" because the
    // commands name that argument differently.
    nlohmann::json args = {
        {"instanceId", id}, {"enable", true}, {"filename", "a.zip"}, {"enabled", true}};
    for (const char* c : commands) {
      auto r = cmd(c, args.dump());
      EXPECT_FALSE(r.ok) << c;
      EXPECT_EQ(r.error(), "instance not found: " + id) << c;
    }
  }
  // The id ".." would resolve from the instances folder to root() itself, so a missed check would
  // leave options.txt or mods there. The id "." would leave them inside instances, which must stay
  // empty.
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
  // The settings are loaded when the state is built, so the file written above takes effect only
  // through a new state. The gate is new as well, hence the second unlock().
  SetUp();  // read that file
  unlock();
  // The second round shows that the command sets the flag and does not toggle it.
  for (int k = 0; k < 2; ++k) {
    auto r = cmd("tuning_set_fast_start", R"({"enabled":true})");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
  }
  auto s = settings_file();
  EXPECT_EQ(s["fast_start"], true);
  // This value and the memory size came from the file, so saving one preset must keep the other
  // settings.
  EXPECT_EQ(s["aikar_flags"], true);
  EXPECT_EQ(s["default_min_ram_mb"], 2048);
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":false})").ok);
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_EQ(settings_file()["fast_start"], true);
}

TEST_F(TuningCommands, PvpBoostRecordsTheChoiceOnStoredInstancesOnly) {
  unlock();
  std::string id = create();
  write_text(inst(id) / "mods" / "voicechat-1.jar", "v");
  // The reply lists the mods that were switched, by their plain names without ".disabled". Turning
  // the boost on disables the voice chat mod, hence the variable name.
  auto off = cmd("tuning_set_pvp_boost", json_of({{"instanceId", id}, {"enable", true}}));
  ASSERT_TRUE(off.ok) << off.json;
  EXPECT_EQ(off.json, R"({"disabled":["voicechat-1.jar"],"enabled":[]})");
  auto stored = nlohmann::json::parse(read_text(root() / "instances.json"));
  EXPECT_EQ(stored["instances"][0]["pvp_boost_enabled"], true);
  // Turning the boost off brings the same file back, and the stored flag follows.
  auto on = cmd("tuning_set_pvp_boost", json_of({{"instanceId", id}, {"enable", false}}));
  EXPECT_EQ(on.json, R"({"disabled":[],"enabled":["voicechat-1.jar"]})");
  EXPECT_EQ(cmd("list_instances").value()[0]["pvp_boost_enabled"], false);

  // An id of no stored instance gets its folder processed, and instances.json is not written.
  std::string before = read_text(root() / "instances.json");
  // For an id that is not stored, the mods folder is still created, but there is no record to hold
  // the choice.
  auto stray = cmd("tuning_set_pvp_boost", R"({"instanceId":"stray","enable":true})");
  EXPECT_EQ(stray.json, R"({"disabled":[],"enabled":[]})");
  EXPECT_TRUE(fs::is_directory(inst("stray") / "mods"));
  EXPECT_EQ(read_text(root() / "instances.json"), before);
}

TEST_F(TuningCommands, UltraBoostAndRevert) {
  unlock();
  // The flag starts as true so that the false checked later must come from the boost.
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  write_text(inst("x") / "mods" / "voicechat.jar", "v");
  write_text(inst("x") / "options.txt", "lang:de_de\r\nmaxFps:60\r\n");
  auto boost = cmd("tuning_ultra_boost", R"({"instanceId":"x"})");
  ASSERT_TRUE(boost.ok) << boost.json;
  EXPECT_EQ(
      boost.json,
      R"({"options_written":true,"sodium_written":true,"gpu_registry_set":false,"aikar_enabled":false})");
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar.disabled"));
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_EQ(read_text(inst("x") / "config" / "sodium-options.json"), tuning::kSodiumOptions);
  // Line ends change from CRLF to LF and maxFps is replaced in place, with the language line kept.
  // Both lines are 11 characters with their break, so 22 covers exactly these two.
  std::string opts = read_text(inst("x") / "options.txt");
  EXPECT_EQ(opts.substr(0, 22), "lang:de_de\nmaxFps:260\n");

  // The boost has just cleared the flag, so it is set again to show that the revert clears it too.
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  auto revert = cmd("tuning_revert_ultra_boost", R"({"instanceId":"x"})");
  ASSERT_TRUE(revert.ok) << revert.json;
  EXPECT_EQ(revert.json,
            R"({"sodium_deleted":true,"options_reset":true,"gpu_registry_removed":false})");
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar"));
  EXPECT_EQ(settings_file()["aikar_flags"], false);
  EXPECT_FALSE(fs::exists(inst("x") / "config" / "sodium-options.json"));
  // The revert writes 120, not the 60 that stood there before the boost, so it does not restore
  // the user's earlier value.
  EXPECT_EQ(read_text(inst("x") / "options.txt").substr(0, 22), "lang:de_de\nmaxFps:120\n");
}

TEST_F(TuningCommands, FailedUltraBoostLeavesModsAndSettings) {
  unlock();
  ASSERT_TRUE(cmd("tuning_set_aikar_flags", R"({"enabled":true})").ok);
  write_text(inst("x") / "mods" / "voicechat.jar", "v");
  // A directory in the place of options.txt makes the write fail, with error 21 (EISDIR on Linux).
  fs::create_directories(inst("x") / "options.txt");
  auto r = cmd("tuning_ultra_boost", R"({"instanceId":"x"})");
  EXPECT_EQ(r.error(), "io: Is a directory (os error 21)");
  // The mod is still on, the flag is still true and no config folder exists, so a failed options
  // write must not leave a half-applied boost.
  EXPECT_TRUE(fs::exists(inst("x") / "mods" / "voicechat.jar"));
  EXPECT_EQ(settings_file()["aikar_flags"], true);
  EXPECT_FALSE(fs::exists(inst("x") / "config"));
}

// All three answers are false because there was nothing to delete or reset. Even so, the mods
// folder is created and the flag is cleared, which the reply does not mention.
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

TEST_F(TuningCommands, ResourcePacks) {
  unlock();
  fs::path packs = inst("p") / "resourcepacks";
  write_text(packs / "B.zip", "bb");
  write_text(packs / "a.zip.disabled", "a");
  // The order ignores letter case: by byte value "B.zip" would come before "a.zip". A disabled
  // pack is listed without its suffix, and size is in bytes.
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
  // a.zip was switched on above, so two packs are enabled at this point and the answer is the
  // number switched off. The refused "../a.zip" changed nothing.
  EXPECT_EQ(cmd("tuning_disable_all_resourcepacks", R"({"instanceId":"p"})").json, "2");
  EXPECT_TRUE(fs::exists(packs / "a.zip.disabled"));
  EXPECT_TRUE(fs::exists(packs / "B.zip.disabled"));
}

}  // namespace
