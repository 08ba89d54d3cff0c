// The ultra boost on an instance folder: the twelve option lines and the Sodium file, the revert
// to the defaults, and the failures that leave the old files.
#include "tuning/ultra.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/support.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;
using testing_support::plain;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

const char* const kBoostLines =
    "renderDistance:6\nsimulationDistance:6\nparticles:minimal\nenableVsync:false\nmaxFps:260\n"
    "graphicsMode:fast\nao:false\nbiomeBlendRadius:0\nentityDistanceScaling:0.5\nclouds:off\n"
    "fov:0.0\nguiScale:0\n";

TEST(UltraBoost, FreshFolderGetsTheTwelveLinesAndTheSodiumFile) {
  TempDir tmp;
  Paths paths(tmp.path());
  auto r = tuning::apply_ultra_boost(paths, plain("fresh"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(
      r->to_json().dump(),
      R"({"options_written":true,"sodium_written":true,"gpu_registry_set":false,"aikar_enabled":false})");
  fs::path dir = tmp.path() / "instances" / "fresh";
  EXPECT_EQ(read_text(dir / "options.txt"), kBoostLines);
  EXPECT_EQ(read_text(dir / "config" / "sodium-options.json"), tuning::kSodiumOptions);
}

TEST(UltraBoost, RevertRestoresDefaultsAndKeepsOtherLines) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path dir = tmp.path() / "instances" / "i";
  write_text(dir / "options.txt", "version:3465\r\nrenderDistance:32\r\nlang:de_de");
  ASSERT_TRUE(tuning::apply_ultra_boost(paths, plain("i")).ok());
  auto first = tuning::revert_ultra_boost(paths, plain("i"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->to_json().dump(),
            R"({"sodium_deleted":true,"options_reset":true,"gpu_registry_removed":false})");
  EXPECT_EQ(read_text(dir / "options.txt"),
            "version:3465\nrenderDistance:12\nlang:de_de\nsimulationDistance:12\nparticles:all\n"
            "enableVsync:true\nmaxFps:120\ngraphicsMode:fancy\nao:true\nbiomeBlendRadius:2\n"
            "entityDistanceScaling:1.0\nclouds:fancy\nfov:0.0\nguiScale:0\n");
  EXPECT_FALSE(fs::exists(dir / "config" / "sodium-options.json"));
  auto second = tuning::revert_ultra_boost(paths, plain("i"));
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->sodium_deleted);
  EXPECT_TRUE(second->options_reset);
}

TEST(UltraBoost, RevertOfAnEmptyFolderCreatesNothing) {
  TempDir tmp;
  Paths paths(tmp.path());
  auto r = tuning::revert_ultra_boost(paths, plain("none"));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->sodium_deleted);
  EXPECT_FALSE(r->options_reset);
  EXPECT_FALSE(fs::exists(tmp.path() / "instances"));
}

TEST(UltraBoost, UnreadableOptionsStopsBeforeTheSodiumFile) {
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path dir = tmp.path() / "instances" / "i";
  fs::create_directories(dir / "options.txt" / "inside");  // present, but a folder
  auto r = tuning::apply_ultra_boost(paths, plain("i"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "io: Is a directory (os error 21)");
  EXPECT_FALSE(fs::exists(dir / "config"));
  EXPECT_TRUE(fs::exists(dir / "options.txt" / "inside"));
  auto revert = tuning::revert_ultra_boost(paths, plain("i"));
  ASSERT_FALSE(revert.ok());
  EXPECT_EQ(revert.error().text(), "io: Is a directory (os error 21)");
}

TEST(UltraBoost, FailedWriteKeepsTheOldOptions) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  TempDir tmp;
  Paths paths(tmp.path());
  fs::path dir = tmp.path() / "instances" / "i";
  write_text(dir / "options.txt", "keep:me\n");
  ::chmod(dir.c_str(), 0555);  // the temporary file cannot be made
  auto r = tuning::apply_ultra_boost(paths, plain("i"));
  ::chmod(dir.c_str(), 0755);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "io: Permission denied (os error 13)");
  EXPECT_EQ(read_text(dir / "options.txt"), "keep:me\n");
}

}  // namespace
