// Reading the version JSON and the asset index: accepted forms and exact messages.
#include "versions/model.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace versions;

namespace {

// A minimal valid version JSON; `extra` is spliced in as further top-level members.
std::string meta_doc(const std::string& extra = "", const std::string& libraries = "[]") {
  // The extra text goes in after the fixed members and must begin with a comma. If it names one of
  // those members again, the result is a duplicate field, which several cases in Messages rely on.
  return R"({"id":"1.20.1","mainClass":"net.minecraft.client.main.Main",)"
         R"("downloads":{"client":{"url":"http://h/c.jar","sha1":"ab","size":5}},)"
         R"("libraries":)" +
         libraries +
         R"(,"assetIndex":{"id":"5","url":"http://h/5.json","sha1":"cd","size":1,"totalSize":2},)"
         R"("type":"release")" +
         extra + "}";
}

// Success gives an empty text, which cannot begin with an expected message, so a document that
// reads by mistake fails the comparison.
std::string error_of(const Result<VersionMeta>& r) {
  return r ? "" : r.error().text();
}

}  // namespace

TEST(VersionMeta, ReadsTheFieldsItUses) {
  // The document holds unknown members at the top level and inside "os"; both are skipped without
  // an error.
  auto m = read_version_meta(meta_doc(
      R"(,"javaVersion":{"component":"java-runtime-gamma","majorVersion":17},"unknown":{"x":[1]})",
      R"([{"name":"a:b:1","downloads":{"artifact":{"path":"a/b/1/b-1.jar","url":"u","sha1":"s",)"
      R"("size":3}},"rules":[{"action":"allow","os":{"name":"linux","extra":1}}]}])"));
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->id, "1.20.1");
  EXPECT_EQ(m->downloads.client.size, 5u);
  ASSERT_EQ(m->libraries.size(), 1u);
  EXPECT_EQ(m->libraries[0].downloads->artifact->path, "a/b/1/b-1.jar");
  EXPECT_EQ(*m->libraries[0].rules->at(0).os->name, "linux");
  EXPECT_EQ(m->asset_index.total_size, 2u);
  EXPECT_EQ(m->java_version->major_version, 17u);
  // A document without "arguments" leaves the field unset, unlike the empty object in the next
  // test.
  EXPECT_FALSE(m->arguments);
}

TEST(VersionMeta, OptionalAndDefaultForms) {
  auto null_java = read_version_meta(meta_doc(R"(,"javaVersion":null,"arguments":{})"));
  ASSERT_TRUE(null_java) << null_java.error().text();
  EXPECT_FALSE(null_java->java_version);
  ASSERT_TRUE(null_java->arguments);  // present with two empty lists
  EXPECT_TRUE(null_java->arguments->game.empty());
  EXPECT_TRUE(null_java->arguments->jvm.empty());

  auto rules = read_version_meta(
      meta_doc("", R"([{"name":"a:b:1","rules":[]},{"name":"c:d:1","rules":null}])"));
  ASSERT_TRUE(rules) << rules.error().text();
  // An empty rule list and a null one stay distinct: the first is present with no rules, the
  // second is absent. Code that reads the rules can tell them apart.
  ASSERT_TRUE(rules->libraries[0].rules);
  EXPECT_TRUE(rules->libraries[0].rules->empty());
  EXPECT_FALSE(rules->libraries[1].rules);

  // The array form: all ten elements, the optional ones null.
  auto arr = read_version_meta(
      R"(["1", "Main", null, null, [["u", "s", 5]], [], ["5", "u", "s", 1, 2], null, null, "r"])");
  ASSERT_TRUE(arr) << arr.error().text();
  // The array form gives the fields by position and works at each level: [["u","s",5]] is a
  // Downloads with one element, which is itself a Download of url, sha1 and size.
  EXPECT_EQ(arr->downloads.client.url, "u");
  EXPECT_EQ(arr->type, "r");
}

TEST(VersionMeta, Messages) {
  struct Case {
    std::string doc;
    std::string message_start;  // the message without the position suffix
  };
  const std::string no_downloads =
      R"({"id":"1","mainClass":"M","libraries":[],"assetIndex":)"
      R"({"id":"5","url":"u","sha1":"s","size":1,"totalSize":2},"type":"r"})";
  // The reader stops at the first fault it meets. A repeated "downloads" is reported as a
  // duplicate before its value is looked at, so "[]" and "x" give the same message, while the same
  // "x" at its first appearance gives a type error, even though later fields are missing too.
  // 4294967296 is one above the largest u32. An array that is too short names its length, but one
  // that is too long gives "trailing characters".
  const Case cases[] = {
      {no_downloads, "json: missing field `downloads`"},
      {meta_doc(R"(,"id":"again")"), "json: duplicate field `id`"},
      {meta_doc(R"(,"arguments":{"game":null})"), "json: invalid type: null, expected a sequence"},
      {meta_doc(R"(,"javaVersion":{"component":"c","majorVersion":4294967296})"),
       "json: invalid value: integer `4294967296`, expected u32"},
      {meta_doc("", R"([{"name":"a","downloads":{"artifact":{"path":"p","url":"u","sha1":"s",)"
                    R"("size":-1}}}])"),
       "json: invalid value: integer `-1`, expected u64"},
      {meta_doc("", R"([{"name":"a","downloads":{"artifact":{"path":"p","url":"u","sha1":"s",)"
                    R"("size":1.0}}}])"),
       "json: invalid type: floating point `1.0`, expected u64"},
      {meta_doc("", R"([{"name":"a","downloads":{"artifact":{"path":"p","url":"u","sha1":"s",)"
                    R"("size":1e3}}}])"),
       "json: invalid type: floating point"},
      {meta_doc(R"(,"downloads":[])"), "json: duplicate field `downloads`"},
      {R"(["1","M",null,null,{"client":["u","s"]},[],["5","u","s",1,2],null,null,"r"])",
       "json: invalid length 2, expected struct Download with 3 elements"},
      {R"(["1","M",null,null,[],[],["5","u","s",1,2],null,null,"r"])",
       "json: invalid length 0, expected struct Downloads with 1 element"},
      {R"(["1","M",null,null,[["u","s",5]],[],["5","u","s",1,2],null,null])",
       "json: invalid length 9, expected struct VersionMeta with 10 elements"},
      {R"(["1","M",null,null,[["u","s",5]],[],["5","u","s",1,2],null,null,"r","x"])",
       "json: trailing characters"},
      {meta_doc() + " x", "json: trailing characters"},
      {meta_doc().substr(0, 30), "json: syntax error"},
      {"5", "json: invalid type: integer `5`, expected struct VersionMeta"},
      {meta_doc(R"(,"downloads":"x")"), "json: duplicate field `downloads`"},
      {R"({"id":"1","mainClass":"M","downloads":"x"})",
       "json: invalid type: string \"x\", expected struct Downloads"},
      {meta_doc("", R"([{"name":"a","rules":[{"os":{}}]}])"), "json: missing field `action`"},
      {meta_doc("", R"([{"name":"a","rules":[{"action":"allow","os":{"name":3}}]}])"),
       "json: invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    std::string msg = error_of(read_version_meta(c.doc));
    EXPECT_EQ(msg.rfind(c.message_start, 0), 0u) << c.doc << "\n  gave: " << msg;
    // Every document error ends with the reader's position.
    EXPECT_NE(msg.find(" at line "), std::string::npos) << msg;
    EXPECT_NE(msg.find(" column "), std::string::npos) << msg;
  }
}

TEST(VersionMeta, PositionNamesTheLine) {
  // The fault is on the third line, where "mainClass" with its quotes takes 11 columns, the colon
  // and the space two more, and the 7 stands in column 14.
  std::string doc = "{\n\"id\": \"1\",\n\"mainClass\": 7\n}";
  EXPECT_EQ(error_of(read_version_meta(doc)),
            "json: invalid type: integer `7`, expected a string at line 3 column 14");
}

TEST(AssetIndex, ObjectsAreSortedAndLaterDuplicatesWin) {
  auto idx = read_asset_index(
      R"({"objects":{"b":{"hash":"2","size":2},"a":{"hash":"1","size":1},"b":{"hash":"3","size":3}}})");
  ASSERT_TRUE(idx) << idx.error().text();
  // Three entries with two names leave two objects, and the map puts "a" before "b" although the
  // document starts with "b".
  ASSERT_EQ(idx->objects.size(), 2u);
  EXPECT_EQ(idx->objects.begin()->first, "a");
  // The index keeps each entry as a raw JSON value, so reading the index does not check the
  // entries; from_value does that for one entry at a time.
  auto b = AssetObject::from_value(idx->objects.at("b"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->hash, "3");
  // An empty array is taken as the array form with no elements, hence a length error and not a
  // type error.
  EXPECT_EQ(read_asset_index("[]").error().text().rfind(
                "json: invalid length 0, expected struct AssetIndex with 1 element", 0),
            0u);
}

TEST(AssetObject, FromValue) {
  struct Case {
    std::string value;
    std::string error;  // empty: reads
  };
  // Too few and too many elements give different length messages here. The surplus is named as
  // such, whereas the text reader in Messages answers a surplus with "trailing characters".
  const Case cases[] = {
      {R"({"hash":"ab","size":3,"more":true})", ""},
      {R"(["ab",3])", ""},
      {R"(["ab"])", "json: invalid length 1, expected struct AssetObject with 2 elements"},
      {R"(["ab",3,4])", "json: invalid length 3, expected fewer elements in array"},
      {R"("ab")", "json: invalid type: string \"ab\", expected struct AssetObject"},
      {R"({"hash":"ab"})", "json: missing field `size`"},
  };
  for (const auto& c : cases) {
    // Taken from a parsed document, as the installation does: still no position in the message.
    auto idx = read_asset_index(R"({"objects":{"x":)" + c.value + "}}");
    // The index must read in each case, the bad values included, so that the error can come from
    // from_value alone.
    ASSERT_TRUE(idx) << idx.error().text();
    auto o = AssetObject::from_value(idx->objects.at("x"));
    // The full text is compared, not just its start, so an added position would fail the test.
    EXPECT_EQ(o ? "" : o.error().text(), c.error) << c.value;
  }
}
