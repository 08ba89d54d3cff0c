// Start-up of the shared state: the data directory's skeleton and the three stores read, without
// a file written; a store file that cannot be read stops it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::StateDir;

namespace {

struct Stores : ::testing::Test, StateDir {};

TEST_F(Stores, FirstStartCreatesTheSkeletonAndWritesNoFile) {
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  for (const char* d : {"instances", "versions", "libraries", "assets", "assets/indexes",
                        "assets/objects", "natives", "java"})
    EXPECT_TRUE(fs::is_directory(root() / d)) << d;
  for (const char* f : {"settings.json", "instances.json", "accounts.json"})
    EXPECT_FALSE(fs::exists(root() / f)) << f;
  EXPECT_EQ(call(*state, "get_settings").json,
            R"({"default_min_ram_mb":1024,"default_max_ram_mb":4096,"java_path":null,"gc":"g1",)"
            R"("aikar_flags":false,"fast_start":false})");
  EXPECT_EQ(call(*state, "list_instances").json, "[]");
  EXPECT_TRUE(state->account_store->lock()->accounts.empty());
  EXPECT_FALSE(fs::exists(root() / "settings.json"));
}

TEST_F(Stores, AStoreFileThatCannotBeReadStopsStartUp) {
  for (const char* name : {"accounts.json", "instances.json", "settings.json"}) {
    SCOPED_TRACE(name);
    StateDir dir;
    fs::create_directories(dir.root() / name);
    auto state = dir.init();
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().kind(), LauncherError::Kind::Io);
    EXPECT_EQ(state.error().text(), "io: Is a directory (os error 21)");
  }
}

TEST_F(Stores, AStorePathThatIsNotARegularFileStopsStartUpWithoutBlocking) {
  for (const char* name : {"accounts.json", "instances.json", "settings.json"}) {
    SCOPED_TRACE(name);
    StateDir dir;
    fs::create_directories(dir.root());
    ASSERT_EQ(::mkfifo((dir.root() / name).c_str(), 0600), 0);
    auto state = dir.init();
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().text(), "io: not a regular file: " + (dir.root() / name).string());
  }
}

}  // namespace
