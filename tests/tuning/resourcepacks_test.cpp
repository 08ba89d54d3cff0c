// Resource-pack listing, sort and switching in a real folder.
#include "tuning/resourcepacks.hpp"

#include <gtest/gtest.h>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::plain;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

std::string listed(const Paths& paths, const std::string& id = "i") {
  auto r = tuning::list_resourcepacks(paths, plain(id));
  if (!r) return r.error().text();
  json::Out out = json::Out::array();
  for (const auto& p : *r) out.push_back(p.to_json());
  return out.dump();
}

// `tmp_` must stay declared before `paths_`, which is initialised from it. The fixture does not
// create the pack folder: the test for a missing folder depends on that, and the others get it
// through `write_text`.
class Packs : public ::testing::Test {
 protected:
  fs::path dir() const { return tmp_.path() / "instances" / "i" / "resourcepacks"; }
  TempDir tmp_;
  Paths paths_{tmp_.path()};
};

// Listed are regular files whose name ends in ".zip" once trailing ".disabled" suffixes are
// removed. "x.zip.disabled.disabled" shows up as a disabled "x.zip", "y.rar.disabled" drops out,
// and "PACK.ZIP" does too because the ending is compared with its case. Letter case is ignored
// just for sorting.
TEST_F(Packs, ListingRulesAndCaseFreeSort) {
  write_text(dir() / "B.zip", "bb");
  write_text(dir() / "a.zip.disabled", "a");
  write_text(dir() / "notes.txt", "n");
  write_text(dir() / "PACK.ZIP", "p");
  write_text(dir() / "x.zip.disabled.disabled", "xxx");
  write_text(dir() / "y.rar.disabled", "y");
  write_text(dir() / std::string("\xFF.zip"), "not utf-8");
  write_text(dir() / "\xC3\x84pfel.zip", "umlaut");  // sorts as "äpfel", after every ASCII name
  fs::create_directory(dir() / "extra.zip");
  // The link leads to a regular zip and is still left out, so the type of the entry itself counts,
  // not that of its target.
  fs::create_symlink("B.zip", dir() / "link.zip");
  EXPECT_EQ(listed(paths_), R"([{"filename":"a.zip","enabled":false,"size":1},)"
                            R"({"filename":"B.zip","enabled":true,"size":2},)"
                            R"({"filename":"x.zip","enabled":false,"size":3},)"
                            R"({"filename":"Äpfel.zip","enabled":true,"size":6}])");
}

TEST_F(Packs, BothFormsOfOneNameAreListed) {
  write_text(dir() / "a.zip", "1");
  write_text(dir() / "a.zip.disabled", "22");
  auto r = tuning::list_resourcepacks(paths_, plain("i"));
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].filename, "a.zip");
  EXPECT_EQ((*r)[1].filename, "a.zip");
  EXPECT_NE((*r)[0].enabled, (*r)[1].enabled);
}

TEST_F(Packs, MissingFolderIsEmptyAndStaysMissing) {
  EXPECT_EQ(listed(paths_), "[]");
  EXPECT_EQ(*tuning::disable_all_resourcepacks(paths_, plain("i")), 0u);
  EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(Packs, SwitchOffAndOn) {
  write_text(dir() / "a.zip", "1");
  ASSERT_TRUE(tuning::set_resourcepack_enabled(paths_, plain("i"), "a.zip", false).ok());
  EXPECT_EQ(listed(paths_), R"([{"filename":"a.zip","enabled":false,"size":1}])");
  ASSERT_TRUE(tuning::set_resourcepack_enabled(paths_, plain("i"), "a.zip", true).ok());
  EXPECT_EQ(listed(paths_), R"([{"filename":"a.zip","enabled":true,"size":1}])");
  // Neither file present: nothing happens.
  EXPECT_TRUE(tuning::set_resourcepack_enabled(paths_, plain("i"), "gone.zip", true).ok());
}

TEST_F(Packs, RefusedNames) {
  write_text(dir() / "a.zip", "1");
  for (std::string bad : {std::string("../x.zip"), std::string("a\\b.zip"), std::string(""),
                          std::string(".."), std::string("a.zip\0x", 7)}) {
    auto r = tuning::set_resourcepack_enabled(paths_, plain("i"), bad, false);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().text(), "invalid filename");
  }
  EXPECT_TRUE(fs::exists(dir() / "a.zip"));
}

TEST_F(Packs, ExistingTargetIsNeverReplaced) {
  write_text(dir() / "a.zip", "plain");
  write_text(dir() / "a.zip.disabled", "disabled");
  for (bool enabled : {true, false}) {
    auto r = tuning::set_resourcepack_enabled(paths_, plain("i"), "a.zip", enabled);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "io: File exists (os error 17)");
  }
  // The disable-all skips it and counts only what it renamed.
  write_text(dir() / "b.zip", "b");
  fs::create_directory(dir() / "extra.zip");
  write_text(dir() / "PACK.ZIP", "p");
  EXPECT_EQ(*tuning::disable_all_resourcepacks(paths_, plain("i")), 2u);
  EXPECT_EQ(read_text(dir() / "a.zip"), "plain");
  EXPECT_EQ(read_text(dir() / "a.zip.disabled"), "disabled");
  EXPECT_TRUE(fs::is_directory(dir() / "extra.zip.disabled"));
  EXPECT_TRUE(fs::exists(dir() / "b.zip.disabled"));
  EXPECT_TRUE(fs::exists(dir() / "PACK.ZIP"));
}

}  // namespace
