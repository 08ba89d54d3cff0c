// settings.json at start-up and on save: the defaults, the round trip, the file's forms and a
// save that fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::StateDir;
using testing_support::write_text;

namespace {

struct Stores : ::testing::Test, StateDir {};

TEST_F(Stores, SettingsRoundTripThroughTheFile) {
  {
    auto state = init();
    ASSERT_TRUE(state.ok());
    auto r = call(*state, "save_settings",
                  R"({"settings":{"default_min_ram_mb":4096,"default_max_ram_mb":1024,)"
                  R"("java_path":"/opt/jdk/bin/java","gc":"zgc","aikar_flags":true,"x":1}})");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
  }
  EXPECT_EQ(read_text(root() / "settings.json"),
            "{\n"
            "  \"default_min_ram_mb\": 4096,\n"
            "  \"default_max_ram_mb\": 1024,\n"
            "  \"java_path\": \"/opt/jdk/bin/java\",\n"
            "  \"gc\": \"zgc\",\n"
            "  \"aikar_flags\": true,\n"
            "  \"fast_start\": false\n"
            "}");
  auto again = init();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(call(*again, "get_settings").json,
            R"({"default_min_ram_mb":4096,"default_max_ram_mb":1024,)"
            R"("java_path":"/opt/jdk/bin/java","gc":"zgc","aikar_flags":true,"fast_start":false})");
}

TEST_F(Stores, SettingsFileForms) {
  struct Row {
    const char* content;
    const char* read;  // get_settings after start-up
    bool corrupt;      // a copy is kept aside
  };
  const char* kDefault =
      R"({"default_min_ram_mb":1024,"default_max_ram_mb":4096,"java_path":null,"gc":"g1",)"
      R"("aikar_flags":false,"fast_start":false})";
  const Row rows[] = {
      {R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192})",
       R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"java_path":null,"gc":"g1",)"
       R"("aikar_flags":false,"fast_start":false})",
       false},
      {"[2048, 8192]",
       R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"java_path":null,"gc":"g1",)"
       R"("aikar_flags":false,"fast_start":false})",
       false},
      {R"({"default_max_ram_mb":8192})", kDefault, true},
      {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"gc":"ZGC"})", kDefault, true},
      {"{ not json", kDefault, true},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       kDefault, true},
      {"", kDefault, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content);
    StateDir dir;
    write_text(dir.root() / "settings.json", r.content);
    auto state = dir.init();
    ASSERT_TRUE(state.ok()) << state.error().text();
    EXPECT_EQ(call(*state, "get_settings").json, r.read);
    // Loading never rewrites the file.
    EXPECT_EQ(read_text(dir.root() / "settings.json"), r.content);
    const auto copies = dir.corrupt_copies("settings.json");
    for (const auto& c : copies) EXPECT_EQ(read_text(c), r.content);
    EXPECT_EQ(copies.size(), r.corrupt ? 1u : 0u);
  }
}

TEST_F(Stores, SaveSettingsDropsUnknownKeysFromTheFile) {
  write_text(root() / "settings.json",
             R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"old":1})");
  auto state = init();
  ASSERT_TRUE(state.ok());
  auto r = call(*state, "save_settings", R"({"settings":[2048,8192]})");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(root() / "settings.json").find("old"), std::string::npos);
}

TEST_F(Stores, FailedSettingsSaveKeepsTheNewValuesInMemory) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  // A non-empty directory where the file goes: the replacement cannot be moved over it.
  write_text(root() / "settings.json" / "blocker", "x");
  auto r = call(*state, "save_settings", R"({"settings":[512,1024]})");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  EXPECT_EQ(call(*state, "get_settings").value()["default_min_ram_mb"], 512);
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(root()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
