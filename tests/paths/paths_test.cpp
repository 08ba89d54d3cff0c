// The data directory: where it is, the skeleton and parent creation.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <set>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Lists everything below root by relative path. The slash after a directory keeps it apart from a
// file of the same name, and the set makes the result independent of the order in which the file
// system returns entries.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  return out;
}

const std::set<std::string> kSkeleton = {
    "instances/",      "versions/",       "libraries/", "assets/",
    "assets/indexes/", "assets/objects/", "natives/",   "java/"};

// An absolute XDG_DATA_HOME wins. A relative or empty one is ignored, so "relative/xdg" with home
// "/home/u" gives "/home/u/.local/share/ZarviLauncher". If HOME is empty or unset too, the home
// directory comes from the user database.
TEST(DataDirectory, RootFollowsTheXdgRules) {
  struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  // getpwuid returns a pointer to storage that a later call may overwrite, so the directory is
  // copied before the code under test runs.
  const std::string db_home = pw->pw_dir;
  struct Row {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::string root;
  };
  const Row rows[] = {
      {"/data/xdg", "/home/u", "/data/xdg/ZarviLauncher"},
      {"/data/xdg", nullptr, "/data/xdg/ZarviLauncher"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/ZarviLauncher"},
      {"", "/home/u", "/home/u/.local/share/ZarviLauncher"},
      {nullptr, "/home/u", "/home/u/.local/share/ZarviLauncher"},
      {nullptr, "", db_home + "/.local/share/ZarviLauncher"},
      {nullptr, nullptr, db_home + "/.local/share/ZarviLauncher"},
      // A relative home still gives an absolute root, fixed against the current directory.
      {nullptr, "rel/home", (fs::current_path() / "rel/home/.local/share/ZarviLauncher").string()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.xdg ? r.xdg : "(unset)") + " " + (r.home ? r.home : "(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", r.xdg);
    ScopedEnv home("HOME", r.home);
    EXPECT_EQ(Paths::from_env().root(), fs::path(r.root));
  }
}

// Building a path is pure text work; even the root must not exist after all these calls.
TEST(DataDirectory, DerivedPathsTouchNothing) {
  TempDir tmp;
  Paths p(tmp.path() / "ZarviLauncher");
  EXPECT_EQ(p.version_dir(testing_support::plain("1.20.1")),
            tmp.path() / "ZarviLauncher/versions/1.20.1");
  EXPECT_EQ(p.instance_dir(testing_support::plain("abc")),
            tmp.path() / "ZarviLauncher/instances/abc");
  EXPECT_EQ(p.assets_indexes(), tmp.path() / "ZarviLauncher/assets/indexes");
  EXPECT_EQ(p.assets_objects(), tmp.path() / "ZarviLauncher/assets/objects");
  EXPECT_FALSE(fs::exists(p.root()));
}

TEST(DataDirectory, EnsureDirsMakesExactlyTheSkeletonAndKeepsWhatIsThere) {
  TempDir tmp;
  Paths p(tmp.path() / "a" / "ZarviLauncher");  // missing ancestors are made too
  ASSERT_TRUE(p.ensure_dirs().ok());
  EXPECT_EQ(tree(p.root()), kSkeleton);
  // The second ensure_dirs call meets both its own directories and content it did not make, and
  // has to succeed and leave them alone.
  write_text(p.root() / "versions" / "1.20.1" / "1.20.1.json", "{}");
  ASSERT_TRUE(p.ensure_dirs().ok());
  auto with_version = kSkeleton;
  // Two additions for one file, because tree lists the version's directory as well.
  with_version.insert({"versions/1.20.1/", "versions/1.20.1/1.20.1.json"});
  EXPECT_EQ(tree(p.root()), with_version);
}

// The order of creation shows in what is left behind: "instances" comes before the blocked
// "versions" and exists, while the directories after it were never tried. Nothing already made is
// rolled back.
TEST(DataDirectory, EnsureDirsStopsAtTheFirstDirectoryItCannotMake) {
  TempDir tmp;
  Paths p(tmp.path() / "ZarviLauncher");
  // Writing this file also creates the root, so the failure comes from "versions" and not from a
  // missing parent.
  write_text(p.root() / "versions", "a regular file in the way");
  Status st = p.ensure_dirs();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind(), LauncherError::Kind::Io);
  EXPECT_EQ(st.error().text().rfind("io: ", 0), 0u);
  EXPECT_TRUE(fs::is_directory(p.root()));
  EXPECT_TRUE(fs::is_directory(p.root() / "instances"));
  for (const char* later : {"libraries", "assets", "natives", "java"})
    EXPECT_FALSE(fs::exists(p.root() / later)) << later;
  // Start-up fails the same way.
  auto state = AppState::init_at(p);
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error().kind(), LauncherError::Kind::Io);
}

// Only the directories above the last component are made, so a caller can open the file for
// writing afterwards.
TEST(DataDirectory, EnsureParentMakesOnlyTheParents) {
  TempDir tmp;
  fs::path root = tmp.path() / "ZarviLauncher";
  ASSERT_TRUE(paths::ensure_parent(root / "a" / "b" / "c.json").ok());
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  EXPECT_FALSE(fs::exists(root / "a" / "b" / "c.json"));
  ASSERT_TRUE(paths::ensure_parent(root / "a" / "b" / "c.json").ok());  // existing: fine
  // These have no parent to create: a bare name lies in the current directory, and the root and
  // the empty path have nothing above them. Each counts as success.
  for (const char* nothing : {"c.json", "/", ""}) {
    SCOPED_TRACE(nothing);
    EXPECT_TRUE(paths::ensure_parent(nothing).ok());
  }
  EXPECT_FALSE(fs::exists("c.json"));
  // A regular file in the middle of the path cannot become a directory, so this must fail with an
  // Io error and not pass as an existing parent.
  write_text(root / "file", "x");
  Status st = paths::ensure_parent(root / "file" / "inner" / "x.json");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind(), LauncherError::Kind::Io);
}

}  // namespace
