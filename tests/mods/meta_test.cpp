// The metadata file and the name rules of an instance's mods.
#include "mods/meta.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::plain;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Refused are the empty name, "..", and a name holding a slash, a backslash or a NUL. Two dots are
// refused only as the whole name, so "a..b.jar" and "..." pass, and so does ".".
TEST(ModsSafeName, Table) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"", false},
      {"a/b", false},
      {"a\\b", false},
      {"..", false},
      {std::string("a\0b", 3), false},
      {"/", false},
      {".", true},
      {"..a", true},
      {".hidden.jar", true},
      {"so dium ä.jar", true},
      {"a..b.jar", true},
      {"...", true},
  };
  for (const auto& c : cases) {
    auto st = mods::safe_name(c.name);
    EXPECT_EQ(st.ok(), c.ok) << c.name;
    if (!st.ok()) {
      EXPECT_EQ(st.error().text(), "invalid filename");
    }
  }
}

// Ids are held to a stricter rule than file names: "." is refused here but passes safe_name. The
// error repeats the id in full, and the comparison covers the bytes after the NUL in the last one
// too.
TEST(ModsMeta, InstanceIdMustBeOnePlainComponent) {
  for (std::string id :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "../x", std::string("..\0x", 4)}) {
    auto st = mods::check_instance_id(id);
    ASSERT_FALSE(st.ok()) << id;
    EXPECT_EQ(st.error().text(), "instance not found: " + id);
  }
  EXPECT_TRUE(mods::check_instance_id("3f1c-aa").ok());
}

// The text is compared byte for byte: two spaces of indent, a fixed field order, no newline at the
// end, and an absent title written as null instead of left out.
TEST(ModsMeta, RendersTheFileFormatExactly) {
  mods::InstanceMeta empty;
  EXPECT_EQ(mods::render_meta(empty), "{\n  \"mods\": {}\n}");
  mods::InstanceMeta one;
  one.mods["sodium.jar"] = {"AANobbMI", "v1", "0.5.3", std::nullopt, "https://i/x.png"};
  EXPECT_EQ(
      mods::render_meta(one),
      "{\n  \"mods\": {\n    \"sodium.jar\": {\n      \"project_id\": \"AANobbMI\",\n"
      "      \"version_id\": \"v1\",\n      \"version_number\": \"0.5.3\",\n"
      "      \"project_title\": null,\n      \"icon_url\": \"https://i/x.png\"\n    }\n  }\n}");
  // Reading the text back must give an equal value, so the null title has to become an empty
  // optional again.
  auto back = mods::parse_meta(mods::render_meta(one));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, one);
}

// A missing "mods" key means no entries, unknown keys are skipped, and an entry may be an array of
// its values in field order. A missing required field, a wrong type, a key given twice or text
// after the closing brace makes the whole file invalid.
TEST(ModsMeta, ParsingRules) {
  // The smallest valid entry: title and icon may be left out, these three may not.
  const std::string entry = R"({"project_id":"p","version_id":"v","version_number":"1"})";
  struct Case {
    std::string text;
    bool valid;
    size_t entries;
  } cases[] = {
      {"{}", true, 0},
      {R"({"other":1})", true, 0},
      {R"({"mods":{"a.jar":)" + entry + R"(},"extra":[1]})", true, 1},
      {R"({"mods":{"a.jar":["p","v","1",null,null]}})", true, 1},
      {R"({"mods":{"a.jar":{"project_id":"p","version_id":"v"}}})", false, 0},
      {R"({"mods":{"a.jar":)" + entry + R"(,"a.jar":)" + entry + "}}", false, 0},
      {R"({"mods":{},"mods":{}})", false, 0},
      {R"({"mods":{"a.jar":{"project_id":"p","version_id":"v","version_number":1}}})", false, 0},
      {R"({"mods":{}} x)", false, 0},
      {"[]", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    auto m = mods::parse_meta(c.text);
    EXPECT_EQ(m.ok(), c.valid) << c.text;
    // The entry count has a meaning only for text that parsed; the zeros in the invalid rows are
    // never compared.
    if (m.ok()) {
      EXPECT_EQ(m->mods.size(), c.entries) << c.text;
    }
  }
}

// Callers get empty metadata both for a missing and for an invalid file. Only the invalid one
// leaves a copy beside it, so the data is not lost when the next update writes a new file.
TEST(ModsMeta, InvalidFileReadsAsEmptyAndIsKeptAside) {
  TempDir tmp;
  const Paths paths(tmp.path());
  const auto i1 = plain("i1");
  fs::path file = mods::meta_path(paths, i1);
  EXPECT_TRUE(mods::read_meta(paths, i1).mods.empty());  // missing
  write_text(file, R"({"mods":{"a.jar":{"project_id":"p"}}})");
  EXPECT_TRUE(mods::read_meta(paths, i1).mods.empty());
  int copies = 0;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().starts_with("zarvi-meta.json.corrupt-")) {
      ++copies;
      EXPECT_EQ(read_text(e.path()), R"({"mods":{"a.jar":{"project_id":"p"}}})");
    }
  // Exactly one copy: the earlier read, when there was no file, must not have made one.
  EXPECT_EQ(copies, 1);
}

// Sixteen threads each add their own key. Reading, changing and writing must be one step in
// update_meta: if two threads started from the same content, the later write would drop the
// other's entry and the count would fall below 16.
TEST(ModsMeta, ConcurrentUpdatesKeepEveryEntry) {
  TempDir tmp;
  const Paths paths(tmp.path());
  const auto i1 = plain("i1");
  std::vector<std::thread> threads;
  // The loop variable is captured by value because it changes while the threads run. The rest is
  // captured by reference and outlives them, since all are joined below.
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      auto st = mods::update_meta(paths, i1, [&](mods::InstanceMeta& m) -> Status {
        m.mods["m" + std::to_string(i) + ".jar"] = {"p" + std::to_string(i), "v", "1", {}, {}};
        return {};
      });
      EXPECT_TRUE(st.ok());
    });
  for (auto& t : threads) t.join();
  // The file is parsed directly instead of through read_meta, which would turn broken content into
  // an empty result and hide the cause.
  auto meta = mods::parse_meta(read_text(mods::meta_path(paths, i1)));
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->mods.size(), 16u);
  // Atomic writes leave no temporary files behind.
  for (const auto& e : fs::directory_iterator(mods::meta_path(paths, i1).parent_path()))
    EXPECT_EQ(e.path().filename(), "zarvi-meta.json");
}

}  // namespace

namespace {

// A reader that keeps parsed metadata must not trust the size or the inode alone to notice a
// change.
TEST(ModsMeta, AFileChangedInPlaceIsReadAgain) {
  TempDir tmp;
  const Paths paths(tmp.path());
  const auto i1 = plain("i1");
  auto entry = [](const char* v) {
    return std::string(R"({"mods":{"a.jar":{"project_id":"p","version_id":")") + v +
           R"(","version_number":"1"}}})";
  };
  write_text(mods::meta_path(paths, i1), entry("v1"));
  EXPECT_EQ(mods::read_meta(paths, i1).mods.at("a.jar").version_id, "v1");
  // The repeated read with nothing changed in between must agree with the first, and gives any
  // kept result a chance to be used.
  EXPECT_EQ(mods::read_meta(paths, i1).mods.at("a.jar").version_id, "v1");
  // Same size, same inode, written in place by someone else.
  {
    // Opening for both reading and writing does not truncate, so the text is overwritten from the
    // start. "v1" and "v2" are equally long, so the size stays the same. The inner block closes
    // the stream, which flushes it before the next read.
    std::fstream f(mods::meta_path(paths, i1), std::ios::in | std::ios::out | std::ios::binary);
    f << entry("v2");
  }
  EXPECT_EQ(mods::read_meta(paths, i1).mods.at("a.jar").version_id, "v2");
  // A change made through update_meta must show in the very next read as well, not the "v2" read
  // just before.
  ASSERT_TRUE(mods::update_meta(paths, i1, [](mods::InstanceMeta& m) -> Status {
                m.mods.at("a.jar").version_id = "v3";
                return {};
              }).ok());
  EXPECT_EQ(mods::read_meta(paths, i1).mods.at("a.jar").version_id, "v3");
}

}  // namespace
