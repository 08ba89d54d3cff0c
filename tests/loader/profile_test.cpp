// The loader profile's file form.
#include <gtest/gtest.h>

#include "loader/profile.hpp"
#include "support/support.hpp"

namespace {

using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

// The expected text fixes the exact bytes: key order, two-space indent, empty lists as [], a
// missing override as null and no newline at the end. A change to any of these fails here even if
// the profile still reads back equal.
TEST(LoaderProfile, EmptyProfileWritesEveryKeyAndReadsBack) {
  TempDir dir;
  loader::LoaderProfile p{
      "0.15.0", "net.fabricmc.loader.impl.launch.knot.KnotClient", {}, {}, {}, std::nullopt};
  auto file = dir.path() / "versions/1.20.1-fabric/fabric-version.json";
  // The test does not create the versions/1.20.1-fabric folders, so write_profile has to make them
  // itself.
  ASSERT_TRUE(loader::write_profile(file, p));
  EXPECT_EQ(read_text(file),
            "{\n  \"loader_version\": \"0.15.0\",\n"
            "  \"main_class\": \"net.fabricmc.loader.impl.launch.knot.KnotClient\",\n"
            "  \"library_entries\": [],\n  \"extra_game_args\": [],\n  \"extra_jvm_args\": [],\n"
            "  \"client_jar_override\": null\n}");
  auto back = loader::read_profile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
}

// Every field is filled here, so a field lost in writing or reading shows up in the final
// comparison. Two library entries and two game arguments also check that order is kept.
TEST(LoaderProfile, FullProfileRoundTrips) {
  TempDir dir;
  loader::LoaderProfile p{
      "47.2.0",
      "cpw.mods.bootstraplauncher.BootstrapLauncher",
      {{"org.ow2.asm:asm", "/d/libraries/asm.jar"}, {"a:b:natives", "/d/x.jar"}},
      {"--launchTarget", "forgeclient"},
      {"-DignoreList=x"},
      std::filesystem::path("/d/versions/1.20.1-forge/client-patched.jar")};
  auto file = dir.path() / "p.json";
  ASSERT_TRUE(loader::write_profile(file, p));
  auto back = loader::read_profile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
}

// Only client_jar_override may be left out, and unknown keys are ignored. A repeated key is
// refused rather than settled by the first or last value, and the number 1 is not converted to the
// string "1".
TEST(LoaderProfile, ReadingRules) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  } cases[] = {
      {"no override key", R"({"loader_version":"1","main_class":"M","library_entries":[["k","/p"]],
        "extra_game_args":[],"extra_jvm_args":[]})",
       true},
      {"extra key ignored", R"({"loader_version":"1","main_class":"M","library_entries":[],
        "extra_game_args":[],"extra_jvm_args":[],"client_jar_override":null,"x":5})",
       true},
      {"missing extra_jvm_args", R"({"loader_version":"1","main_class":"M","library_entries":[],
        "extra_game_args":[]})",
       false},
      {"duplicate key", R"({"loader_version":"1","loader_version":"2","main_class":"M",
        "library_entries":[],"extra_game_args":[],"extra_jvm_args":[]})",
       false},
      {"entry not a pair", R"({"loader_version":"1","main_class":"M","library_entries":[["k"]],
        "extra_game_args":[],"extra_jvm_args":[]})",
       false},
      {"wrong type", R"({"loader_version":1,"main_class":"M","library_entries":[],
        "extra_game_args":[],"extra_jvm_args":[]})",
       false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // All rows share one file name, so each write must replace the text of the row before.
    write_text(dir.path() / "p.json", c.text);
    auto r = loader::read_profile(dir.path() / "p.json");
    EXPECT_EQ(r.ok(), c.ok) << c.name;
    // The profile may be read only after a successful result. Both accepted rows, one without the
    // key and one with null, must give no override.
    if (r.ok()) {
      EXPECT_FALSE(r->client_jar_override) << c.name;
    }
  }
  // A file that does not exist is a failed read, not an empty profile.
  EXPECT_FALSE(loader::read_profile(dir.path() / "missing.json"));
}

TEST(LoaderProfile, CacheFiles) {
  Paths paths("/d");
  // Vanilla has no profile to cache, so callers must expect an empty result.
  EXPECT_FALSE(
      loader::profile_cache_path(paths, Loader::Vanilla, testing_support::plain("1.20.1")));
  // The folder joins the game version and the loader name, while the file name depends on the
  // loader: Fabric and NeoForge differ.
  EXPECT_EQ(*loader::profile_cache_path(paths, Loader::Fabric, testing_support::plain("1.20.1")),
            "/d/versions/1.20.1-fabric/fabric-version.json");
  EXPECT_EQ(*loader::profile_cache_path(paths, Loader::NeoForge, testing_support::plain("1.21")),
            "/d/versions/1.21-neoforge/loader-profile.json");
}

}  // namespace
