// Reading .mrpack archives: the path rule of their entries, the index and overrides, and the
// archives that must be refused.
#include "modpack/mrpack.hpp"

#include <gtest/gtest.h>

#include "support/mrpack_builder.hpp"

using testing_support::build_mrpack;
using testing_support::build_mrpack_text;
using testing_support::build_zip;
using testing_support::mrpack_index;
using testing_support::ZipEntry;

namespace {

TEST(SanitizeRelativePath, Table) {
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"mods/a.jar", true},
      {"mods//a.jar", true},
      {"mods/./a.jar", true},
      {"config/sub/x.toml", true},
      {"a", true},
      {"mods/", true},
      {"/etc/x", false},
      {"./mods/a.jar", false},
      {"mods/../x", false},
      {"..", false},
      {"../x", false},
      {"", false},
      {"/", false},
      {".", false},
      {"mods\\a.jar", false},
      {std::string("mods/a\0.jar", 11), false},
      {"..a/b..", true},
  };
  for (const auto& c : cases) {
    auto r = modpack::sanitize_relative_path(c.path);
    EXPECT_EQ(r.ok(), c.ok) << c.path;
    if (r.ok()) {
      EXPECT_EQ(r->str(), c.path);
    } else {
      EXPECT_EQ(r.error().text(), "unsafe path: " + c.path);
    }
  }
}

TEST(ReadMrpack, IndexAndOverridesInArchiveOrder) {
  auto first = mrpack_index("First", {{"minecraft", "1.19.2"}});
  auto last = mrpack_index("Last", {{"minecraft", "1.20.1"}, {"forge", "47.1.0"}});
  std::string zip = build_zip({
      {"modrinth.index.json", first.dump()},
      {"overrides/", "", ZipEntry::Dir},
      {"overrides/config/", "", ZipEntry::Dir},
      {"overrides/options.txt", "fov:90", ZipEntry::File, true},
      {"client-overrides/skip.txt", "no"},
      {"overrides/config/a.cfg", "a=1"},
      {"Modrinth.index.json", "not read"},
      {"modrinth.index.json", last.dump()},
  });
  auto r = modpack::read_mrpack(zip);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->index.name, "Last");
  EXPECT_EQ(r->index.dependencies.at("forge"), "47.1.0");
  ASSERT_EQ(r->overrides.size(), 2u);
  EXPECT_EQ(r->overrides[0].path.text(), "options.txt");
  EXPECT_EQ(r->overrides[0].contents, "fov:90");
  EXPECT_EQ(r->overrides[1].path.text(), "config/a.cfg");
}

TEST(ReadMrpack, AnArchiveCutShortIsAZipError) {
  // Wherever the cut falls (in an entry's data, in a deflated entry, in the directory), what is
  // left is no archive, even where its front would still stream.
  std::string whole =
      build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}),
                   {{"overrides/options.txt", std::string(4000, 'o'), ZipEntry::File, true},
                    {"overrides/config/a.cfg", std::string(3000, 'a')}});
  ASSERT_TRUE(modpack::read_mrpack(whole).ok());
  for (size_t keep : {size_t{0}, size_t{21}, whole.size() / 4, whole.size() / 2,
                      whole.size() * 3 / 4, whole.size() - 22, whole.size() - 1}) {
    auto r = modpack::read_mrpack(whole.substr(0, keep));
    ASSERT_FALSE(r.ok()) << keep;
    EXPECT_EQ(r.error().text(), "zip: invalid Zip archive: Could not find central directory end")
        << keep;
  }
}

TEST(ReadMrpack, IndexShapeErrorsAreJson) {
  struct Case {
    std::string index;
    std::string error;
  } cases[] = {
      {R"({"formatVersion":1,"versionId":"1","name":"a","files":[]})",
       "json: missing field `dependencies`"},
      {R"({"formatVersion":1,"versionId":"1","name":"a","files":[],"dependencies":{"minecraft":1}})",
       "json: invalid type: integer `1`, expected a string"},
      {R"({"formatVersion":1,"versionId":"1","name":"a","files":[],)"
       R"("dependencies":{"minecraft":"1","minecraft":"2"}})",
       "json: duplicate field `minecraft`"},
      {R"({"formatVersion":1,"versionId":"1","name":"a","files":[{"path":"a"}],"dependencies":{}})",
       "json: missing field `hashes`"},
  };
  for (const auto& c : cases) {
    // The index goes in as raw text because a JSON object built in memory could not hold the same
    // key twice.
    auto r = modpack::read_mrpack(build_mrpack_text(c.index));
    ASSERT_FALSE(r.ok()) << c.index;
    EXPECT_EQ(r.error().text(), c.error);
  }
  auto not_json = modpack::read_mrpack(build_mrpack_text("{nope"));
  ASSERT_FALSE(not_json.ok());
  // Only the prefix is fixed for a syntax error; the rest of the message is left open.
  EXPECT_TRUE(not_json.error().text().starts_with("json: ")) << not_json.error().text();
}

TEST(ReadMrpack, ABombStopsAtTheLimits) {
  modpack::ModpackLimits small;
  // The limit is 1048576 bytes for all overrides together. In the first case each file has 614400
  // bytes and would fit alone, but the two make 1228800.
  small.overrides = 1 << 20;
  auto index = mrpack_index("Bomb", {{"minecraft", "1.20.1"}});
  // Honest sizes are refused before reading. A size that lies: libarchive hands out no more than
  // the claimed bytes and then refuses the entry.
  struct Case {
    std::vector<ZipEntry> entries;
    std::string error;
  };
  std::vector<Case> cases = {
      {{{"overrides/a.bin", std::string(600 << 10, '\0'), ZipEntry::File, true},
        {"overrides/b.bin", std::string(600 << 10, '\0'), ZipEntry::File, true}},
       "mrpack: overrides too large"},
      {{{"overrides/a.bin", std::string(1200 << 10, '\0'), ZipEntry::File, true, 100u}},
       "io: ZIP uncompressed data is wrong size (read 1228800, expected 100)"},
  };
  for (const auto& c : cases) {
    std::string zip = build_mrpack(index, c.entries);
    // Shows that the archive itself stays small, so its own size gives no hint of how much it
    // unpacks to.
    EXPECT_LT(zip.size(), 20000u);
    auto r = modpack::read_mrpack(zip, small);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), c.error);
  }
  modpack::ModpackLimits tiny_index;
  // The index has a limit of its own, checked here with no overrides in the pack.
  tiny_index.index = 10;
  auto r = modpack::read_mrpack(build_mrpack(index), tiny_index);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "mrpack: index too large");
}

}  // namespace
