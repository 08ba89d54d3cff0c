// The path rules for names from outside, their readers, and resolving a path under a root.
#include "core/safe_path.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/support.hpp"

namespace fs = std::filesystem;
using safe::Rule;
using testing_support::TempDir;

namespace {

// A plain literal handed to std::string ends at its first NUL, so a row written that way would
// lose the rest. Appending the NUL as one character keeps it: nul("..", "x") is four bytes long.
std::string nul(std::string_view before, std::string_view after) {
  return std::string(before) + '\0' + std::string(after);
}

// The rule is a value at run time, while parse belongs to a separate type for each rule; the
// switch joins the two. A rule added to Rule needs its own case here, or it falls through to
// false.
bool parses(Rule rule, const std::string& text) {
  switch (rule) {
    case Rule::PlainName:
      return safe::PlainName::parse(text).has_value();
    case Rule::FileName:
      return safe::FileName::parse(text).has_value();
    case Rule::RelPath:
      return safe::RelPath::parse(text).has_value();
    case Rule::PackPath:
      return safe::PackPath::parse(text).has_value();
    case Rule::LinkTarget:
      return safe::LinkTarget::parse(text).has_value();
  }
  return false;
}

// One row per text: whether each rule takes it, in the order plain name, file name, relative
// path, pack path, link target.
TEST(SafePath, RulesTable) {
  struct Case {
    std::string text;
    bool plain, file, rel, pack, link;
  } cases[] = {
      {"", false, false, false, false, false},
      {".", false, true, false, false, false},
      {"..", false, false, false, false, true},
      {"...", true, true, true, true, true},
      {"..a", true, true, true, true, true},
      {".hidden", true, true, true, true, true},
      {"a", true, true, true, true, true},
      {"so dium ä.jar", true, true, true, true, true},
      {"日本語/ß.txt", false, false, true, true, true},
      {"/", false, false, false, false, false},
      {"/etc/x", false, false, false, false, false},
      {"a/b", false, false, true, true, true},
      {"a\\b", false, false, false, false, false},
      {"\\", false, false, false, false, false},
      {nul("a", "b"), false, false, false, false, false},
      {nul("..", "x"), false, false, false, false, false},
      {nul("", ""), false, false, false, false, false},
      {"a//b", false, false, false, true, true},
      {"a/", false, false, false, true, false},
      {"a/./b", false, false, false, true, false},
      {"./a", false, false, false, false, false},
      {"a/../b", false, false, false, false, false},
      {"../a", false, false, false, false, true},
      {"../../a", false, false, false, false, true},
      {"a/..", false, false, false, false, false},
      {"../a/../b", false, false, false, false, false},
      {"./.", false, false, false, false, false},
  };
  const Rule rules[] = {Rule::PlainName, Rule::FileName, Rule::RelPath, Rule::PackPath,
                        Rule::LinkTarget};
  for (const auto& c : cases) {
    // The flags are matched by position, so their order in Case, here and in rules must stay the
    // same. "a//b" gives false, false, false, true, true: pack paths and link targets may have an
    // empty middle part, relative paths may not.
    const bool want[] = {c.plain, c.file, c.rel, c.pack, c.link};
    for (size_t r = 0; r < std::size(rules); ++r)
      EXPECT_EQ(parses(rules[r], c.text), want[r])
          << "rule " << safe::describe(rules[r]) << ", text \"" << c.text << "\" (" << c.text.size()
          << " bytes)";
  }
}

TEST(SafePath, AValueKeepsItsTextAndJoinsAsOneFolder) {
  auto rel = safe::PackPath::parse("mods//a.jar");
  ASSERT_TRUE(rel);
  // The doubled slash stays in the text. The path comparison after it can't show that, since
  // fs::path compares part by part and takes "mods//a.jar" and "mods/a.jar" for equal.
  EXPECT_EQ(rel->str(), "mods//a.jar");
  EXPECT_EQ(fs::path("/d") / *rel, fs::path("/d") / "mods//a.jar");
  auto name = safe::PlainName::parse("i1");
  ASSERT_TRUE(name);
  EXPECT_EQ(fs::path("/d") / *name, fs::path("/d/i1"));
  EXPECT_TRUE(*name == "i1");
}

TEST(SafePath, TheCallerChoosesTheError) {
  // The second argument is called with the refused text and makes the error, which is why ".."
  // ends the message.
  auto bad = safe::PlainName::parse("..", LauncherError::instance_not_found);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "instance not found: ..");
  auto named = safe::FileName::parse(
      "a/b", [](std::string) { return LauncherError::other("invalid filename"); });
  ASSERT_FALSE(named.ok());
  EXPECT_EQ(named.error().text(), "invalid filename");
  auto good = safe::PlainName::parse("1.20.1", LauncherError::version_not_found);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->str(), "1.20.1");
}

TEST(SafePath, ParsedKeepsTheTextAndTheVerdict) {
  struct Case {
    safe::Parsed<safe::PlainName> id;
    bool ok;
  } cases[] = {
      {"i1", true},
      {std::string(".."), false},
      {std::string_view("a/b"), false},
      {nul("..", "x"), false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.id.get() != nullptr, c.ok) << c.id.text();
    // require gives the parsed name or calls the maker with the kept text, so a refused name can
    // still be reported after it was read.
    auto r = c.id.require(LauncherError::instance_not_found);
    EXPECT_EQ(r.ok(), c.ok);
    if (r.ok()) {
      EXPECT_EQ(r->str(), c.id.text());
    } else {
      EXPECT_EQ(r.error().text(), "instance not found: " + c.id.text());
    }
  }
}

struct Named {
  safe::Parsed<safe::PlainName> name;
  // Two separate questions: the outer optional tells whether the record has a path, the inner
  // value whether its text passes the rule.
  std::optional<safe::Parsed<safe::RelPath>> path;
  static auto json_fields() {
    return json::fields("struct Named", json::req("name", &Named::name),
                        json::opt("path", &Named::path));
  }
};

// A record reads any text into a field of a rule and keeps the verdict; only a value that is no
// text fails the reading.
TEST(SafePath, JsonReader) {
  struct Case {
    // A document may be an object or an array. The array gives its values in the order of
    // json_fields, so ["", "/etc"] puts "" in name and "/etc" in path.
    std::string doc;
    bool name_ok, path_ok;
    std::string error;  // empty: it reads
  } cases[] = {
      {R"({"name":"a","path":"x/y"})", true, true, ""},
      {R"({"name":"a","path":"../y"})", true, false, ""},
      {R"({"name":"..","path":"x\\y"})", false, false, ""},
      {R"({"name":"a\u0000","path":"x\u0000y"})", false, false, ""},
      {R"(["", "/etc"])", false, false, ""},
      {R"({"name":"a","path":null})", true, false, ""},
      {R"({"name":"a","path":5})", false, false,
       "json: invalid type: integer `5`, expected a string"},
      {R"({"path":"x"})", false, false, "json: missing field `name`"},
  };
  for (const auto& c : cases) {
    auto r = json::from_str<Named>(c.doc);
    ASSERT_EQ(r.ok(), c.error.empty()) << c.doc << (r.ok() ? "" : r.error().text());
    if (!r.ok()) {
      EXPECT_EQ(r.error().text(), c.error) << c.doc;
      continue;
    }
    EXPECT_EQ(r->name.get() != nullptr, c.name_ok) << c.doc;
    EXPECT_EQ(r->path && r->path->get(), c.path_ok) << c.doc;
    // Written back as the same texts.
    auto back = json::from_str<Named>(json::dump_compact(json::write(*r)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->name, r->name);
    EXPECT_EQ(back->path, r->path);
  }
}

TEST(SafePath, ResolveUnderFollowsTheLinksOnDisk) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "root/lib");
  fs::create_directories(tmp.path() / "outside");
  // Links on the temporary folder's own path are resolved first, because the expected paths are
  // built from root and compared with resolved ones. canonical needs an existing folder, hence its
  // place after create_directories.
  const fs::path root = fs::canonical(tmp.path() / "root");
  // A link's text counts from the folder holding the link, so root/out leads to the folder beside
  // root and root/inner to root/lib.
  fs::create_directory_symlink("../outside", root / "out");
  fs::create_directory_symlink("lib", root / "inner");
  struct Case {
    std::string rel;
    // nullopt means refused. Links in the leading folders are followed: "inner/x" becomes
    // root/lib/x, while "out/x" would leave root. Folders that don't exist yet, as in "new/dir/x",
    // are kept as written.
    std::optional<fs::path> want;
  } cases[] = {
      {"a", root / "a"},
      {"lib/x", root / "lib/x"},
      {"inner/x", root / "lib/x"},
      {"new/dir/x", root / "new/dir/x"},
      {"out/x", std::nullopt},
      {"out", root / "out"},  // the last part is what is made: it is not followed
      {"../x", std::nullopt},
      {"/etc/x", std::nullopt},
      {"lib//x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(safe::resolve_under(root, c.rel), c.want) << c.rel;

  // Here the text counts from dir and may climb as long as it stays inside root: from root/lib,
  // ".." reaches root and "../.." leaves it. Links in dir are followed first, so "../a" from
  // root/inner starts in root/lib, and even a plain "x" is refused from root/out.
  struct LinkCase {
    fs::path dir;
    std::string target;
    std::optional<fs::path> want;
  } links[] = {
      {root / "lib", "../a", root / "a"},   {root / "lib", "x", root / "lib/x"},
      {root / "lib", "..", root / ""},      {root / "lib", "../..", std::nullopt},
      {root / "inner", "../a", root / "a"}, {root / "out", "x", std::nullopt},
  };
  for (const auto& l : links) {
    // LinkTarget accepts leading ".." parts, so a parsed target can still point outside; the check
    // against root is left to resolve_under.
    auto target = safe::LinkTarget::parse(l.target);
    ASSERT_TRUE(target) << l.target;
    EXPECT_EQ(safe::resolve_under(root, l.dir, *target), l.want) << l.dir << " " << l.target;
  }
}

}  // namespace
