// Listing, switching and removing the mods of an instance, on a real folder.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "mods/mods.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::plain;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Every test works on instance "i1" below its own temporary directory. put and meta write straight
// to disk, so the starting state does not pass through the code being checked.
class ModsFolder : public ::testing::Test {
 protected:
  fs::path root() const { return tmp_.path(); }
  Paths paths() const { return Paths(root()); }
  fs::path dir() const { return mods::mods_dir(paths(), plain("i1")); }
  void put(const std::string& name, const std::string& body = "x") {
    write_text(dir() / name, body);
  }
  void meta(const std::string& json) { write_text(mods::meta_path(paths(), plain("i1")), json); }
  // ASSERT macros need a void function, so a failed listing is recorded with EXPECT and handed on
  // as an empty vector. The test has already failed by then, and the caller can go on without
  // reading a missing value.
  std::vector<mods::InstalledMod> listed() {
    auto r = mods::list(paths(), "i1");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? *r : std::vector<mods::InstalledMod>{};
  }
  TempDir tmp_;
};

// A missing mods folder is no error: listing gives nothing, switching an absent mod succeeds, and
// neither call creates the folder as a side effect.
TEST_F(ModsFolder, NoFolderListsEmpty) {
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(mods::set_enabled(paths(), "i1", "a.jar", false).ok());
  EXPECT_FALSE(fs::exists(dir()));
}

// Eight names go in and five come out. "Sodium.JAR" is left out because the suffix match is
// case-sensitive, "notes.txt" because it has neither suffix. For a disabled file only ".disabled"
// is looked at and cut off, so "pack.zip.disabled" is listed as "pack.zip" and a bare ".disabled"
// as the empty name.
TEST_F(ModsFolder, ClassifiesNamesBySuffix) {
  put("Sodium.JAR");
  put("x.jar.disabled", "12345");
  put("pack.zip.disabled");
  put(".disabled");
  put("notes.txt");
  put("a.jar", "abc");
  // A directory with a matching name is listed like a file; the name decides, not the kind of
  // entry.
  fs::create_directories(dir() / "folder.jar");
  // The byte 0xff cannot occur in UTF-8, so this name has no valid text form and is missing from
  // the list despite its suffix.
  put(std::string("bad\xff.jar"));
  struct Want {
    std::string filename;
    bool enabled;
  };
  std::vector<Want> want = {
      {"", false}, {"a.jar", true}, {"folder.jar", true}, {"pack.zip", false}, {"x.jar", false}};
  auto got = listed();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].filename, want[i].filename);
    EXPECT_EQ(got[i].enabled, want[i].enabled) << want[i].filename;
  }
  EXPECT_EQ(got[1].size, 3u);
  EXPECT_EQ(got[4].size, 5u);  // the size of the ".disabled" file
}

// The sort key is the title where the metadata has one, otherwise the file name, both in lower
// case. The keys here are "alpha.jar", "beta", "same", "same" and "ärger", so u.jar comes last
// although its file name would sort before z1.jar.
TEST_F(ModsFolder, SortsByLowerCaseTitleOrNameStably) {
  put("b.jar");
  put("Alpha.jar");
  put("z1.jar");
  put("z2.jar");
  put("u.jar");
  meta(R"({"mods":{
    "b.jar":{"project_id":"p1","version_id":"v","version_number":"1","project_title":"beta"},
    "z1.jar":{"project_id":"p2","version_id":"v","version_number":"1","project_title":"Same"},
    "z2.jar":{"project_id":"p3","version_id":"v","version_number":"1","project_title":"same"},
    "u.jar":{"project_id":"p4","version_id":"v","version_number":"1","project_title":"Ärger"}}})");
  auto got = listed();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].filename, "Alpha.jar");
  EXPECT_FALSE(got[0].meta.has_value());
  EXPECT_EQ(got[1].filename, "b.jar");
  EXPECT_EQ(*got[1].meta->project_title, "beta");
  // "same" twice: the folder's order decides, so only check they are neighbours.
  EXPECT_TRUE(got[2].filename.starts_with("z") && got[3].filename.starts_with("z"));
  EXPECT_EQ(got[4].filename, "u.jar");  // "ärger": U+00E4 sorts after ASCII
  // The file names alone come in the same order.
  std::vector<std::string> names;
  // file_names must give the order of list, titles included, so a change to the sort key has to
  // reach both.
  for (const auto& m : got) names.push_back(m.filename);
  EXPECT_EQ(mods::file_names(paths(), "i1").value(), names);
  // Lowering has to reach beyond ASCII for the titles to compare. The sigma stands before a
  // letter, so its ordinary small form is expected, not the word-final one.
  EXPECT_EQ(text::to_lower("ÄÖÜ ΣA"), "äöü σa");
}

// The entry for b.jar lacks version_number. The file is taken whole or not at all, so the valid
// entry for a.jar gives no origin either.
TEST_F(ModsFolder, AnInvalidEntryDropsAllOrigins) {
  put("a.jar");
  put("b.jar");
  meta(R"({"mods":{"a.jar":{"project_id":"p","version_id":"v","version_number":"1"},
                    "b.jar":{"project_id":"p","version_id":"v"}}})");
  for (const auto& m : listed()) EXPECT_FALSE(m.meta.has_value()) << m.filename;
}

// Both files are listed under the name "x.jar", and the one metadata key, which has no
// ".disabled", serves them both.
TEST_F(ModsFolder, BothStatesOfOneModAreListedAndSwitchingReplaces) {
  put("x.jar", "on");
  put("x.jar.disabled", "off!");
  meta(R"({"mods":{"x.jar":{"project_id":"p","version_id":"v","version_number":"1"}}})");
  auto got = listed();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].meta->project_id, "p");
  EXPECT_EQ(got[1].meta->project_id, "p");
  // Switching on moves the disabled file over the enabled one: "off!" replaces "on", and the
  // earlier content is gone.
  ASSERT_TRUE(mods::set_enabled(paths(), "i1", "x.jar", true).ok());
  EXPECT_EQ(read_text(dir() / "x.jar"), "off!");
  EXPECT_FALSE(fs::exists(dir() / "x.jar.disabled"));
  ASSERT_TRUE(mods::set_enabled(paths(), "i1", "x.jar", false).ok());
  EXPECT_EQ(read_text(dir() / "x.jar.disabled"), "off!");
  ASSERT_TRUE(mods::set_enabled(paths(), "i1", "x.jar", false).ok());  // nothing to switch
  EXPECT_EQ(read_text(dir() / "x.jar.disabled"), "off!");
}

// The metadata is written again from the parsed entries, so removing x.jar also loses the unknown
// top-level key "old", while the entry for y.jar stays.
TEST_F(ModsFolder, RemoveDeletesBothFilesAndTheEntry) {
  put("x.jar");
  put("x.jar.disabled");
  put("y.jar");
  meta(R"({"mods":{"x.jar":{"project_id":"p","version_id":"v","version_number":"1"},
                    "y.jar":{"project_id":"q","version_id":"v","version_number":"1"}},"old":1})");
  ASSERT_TRUE(mods::remove(paths(), "i1", "x.jar").ok());
  EXPECT_FALSE(fs::exists(dir() / "x.jar"));
  EXPECT_FALSE(fs::exists(dir() / "x.jar.disabled"));
  EXPECT_TRUE(fs::exists(dir() / "y.jar"));
  std::string text = read_text(mods::meta_path(paths(), plain("i1")));
  EXPECT_EQ(text.find("x.jar"), std::string::npos);
  EXPECT_NE(text.find("y.jar"), std::string::npos);
  EXPECT_EQ(text.find("old"), std::string::npos);
  // A name with no file still rewrites the file without its key.
  ASSERT_TRUE(mods::remove(paths(), "i1", "gone.jar").ok());
}

TEST_F(ModsFolder, RefusesBadIdsAndNamesBeforeTouchingAnything) {
  put("a.jar");
  // This file lies outside the directory of "i1" and must survive every refused call.
  write_text(root() / "instances" / "x.jar", "outside");
  // A bad id is reported with its text, a bad name only as invalid. The last row gives its length,
  // 7, so that the NUL and the "x" after it are kept; without it the string would end at "a.jar",
  // which is a good name.
  struct Case {
    std::string id, name, error;
  } cases[] = {
      {"..", "a.jar", "instance not found: .."},
      {"i1/../..", "a.jar", "instance not found: i1/../.."},
      {"i1", "../x.jar", "invalid filename"},
      {"i1", "a\\b", "invalid filename"},
      {"i1", "", "invalid filename"},
      {"i1", "..", "invalid filename"},
      {"i1", std::string("a.jar\0x", 7), "invalid filename"},
  };
  // Both changing calls get each row, so neither can skip a check that the other makes.
  for (const auto& c : cases) {
    auto on = mods::set_enabled(paths(), c.id, c.name, false);
    ASSERT_FALSE(on.ok());
    EXPECT_EQ(on.error().text(), c.error);
    auto rm = mods::remove(paths(), c.id, c.name);
    ASSERT_FALSE(rm.ok());
    EXPECT_EQ(rm.error().text(), c.error);
  }
  auto l = mods::list(paths(), "..");
  ASSERT_FALSE(l.ok());
  EXPECT_EQ(l.error().text(), "instance not found: ..");
  EXPECT_TRUE(fs::exists(dir() / "a.jar"));
  EXPECT_TRUE(fs::exists(root() / "instances" / "x.jar"));
  // remove rewrites the metadata even for a name with no file, so its absence here shows that the
  // refusals came before any write.
  EXPECT_FALSE(fs::exists(mods::meta_path(paths(), plain("i1"))));
}

}  // namespace
