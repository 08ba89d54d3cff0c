// The crash rules on texts made in the test: the dependency lines with their "(" position rule,
// the mixin lines, the crash report's mod section, the de-duplication and the fallback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crash/analysis.hpp"

namespace {

using nlohmann::json;

// Runs the rules on the text and turns each issue into nlohmann JSON by way of its written form.
// The leading :: reaches the project's own json namespace, because plain json in this file is the
// nlohmann type.
json issues_of(const std::string& text, const std::vector<std::string>& installed = {}) {
  json out = json::array();
  for (const auto& i : crash::detect_issues(text, installed))
    out.push_back(json::parse(::json::write(i).dump()));
  return out;
}

// The req and by arguments are JSON values so that a row can pass nullptr for a part that was not
// found, which is distinct from an empty string.
json missing(const char* id, json req, json by) {
  return {{"kind", "missing_mod"}, {"mod_id", id}, {"required_version", req}, {"wanted_by", by}};
}
json outdated(const char* id, json req, json cur, json by) {
  return {{"kind", "outdated_mod"},
          {"mod_id", id},
          {"required_version", req},
          {"current_version", cur},
          {"wanted_by", by}};
}
json crashing(const char* id, json file, std::string reason) {
  return {{"kind", "crashing_mod"}, {"mod_id", id}, {"filename", file}, {"reason", reason}};
}
// A mixin failure and a mark in the crash report are the same kind of issue and differ in the
// reason text alone, which is matched word for word.
json mixin(const char* id, json file) {
  return crashing(id, file, std::string("Mixin von '") + id + "' konnte nicht angewendet werden");
}
json marked(const char* id, json file) {
  return crashing(id, file, "Im Crash-Report als Verursacher markiert");
}
// The log text yields no memory limit, so the field is expected as null.
const json kOom = {{"kind", "out_of_memory"}, {"current_max_mb", nullptr}};
json unknown(const std::string& reason) {
  return {{"kind", "unknown"}, {"reason", reason}};
}

struct Case {
  const char* what;
  std::string text;
  json issues;
};

// Whole arrays are compared, so a row fixes the number and the order of its issues as well as
// their content. The order of installed matters too, since the first matching file name is taken.
void run(const std::vector<Case>& cases, const std::vector<std::string>& installed = {}) {
  for (const auto& c : cases) EXPECT_EQ(issues_of(c.text, installed), c.issues) << c.what;
}

// A line counts when it has "of mod " followed by a usable "(id)" and says either "which is
// missing" or ", got ". The first phrase wins when both occur.
TEST(CrashRules, DependencyLines) {
  // Positions count from 0 at the text after "of mod ". With 200 characters in front, the "("
  // stands at 200, the last place where a group may start; one more x moves it to 201 and the line
  // gives nothing.
  const std::string pad200(200, 'x');
  // Here "(a)" opens at 199 and is accepted. Its ")" stands at 201 and ends the scan, so "(b)" at
  // 203 does not replace it, although the last good group otherwise wins.
  const std::string pad199(199, 'x');
  // With the x that follows in the row, the "(" stands at character 200 but at byte 399. A count
  // in bytes would refuse the line. The lambda is needed because the fill constructor of
  // std::string repeats a single byte, not a two-byte character.
  const std::string umlauts199 = [] {
    std::string s;
    for (int i = 0; i < 199; ++i) s += "\xC3\xBC";  // 199 characters, 398 bytes
    return s;
  }();
  // An id with a space in it, such as "(not ok)" or "(b r)", is no good group and is skipped. The
  // wanting mod is the text after the first "(" before "requires version", up to the next bracket
  // of either kind. Versions tell two cases apart: a word that is trimmed away completely, like
  // "((", gives an empty string, while no word at all gives null. The em space in the last version
  // row counts as white space, so that row has no word.
  run({
      {"missing", "Mod 'Foo' (foo) 1.0 requires version 2.1+ of mod Bar (bar), which is missing!",
       json::array({missing("bar", "2.1+", "foo")})},
      {"outdated, final full stop removed",
       "Mod 'Foo' (foo) requires version 0.5.0 of mod Bar (bar), got 0.4.2.",
       json::array({outdated("bar", "0.5.0", "0.4.2", "foo")})},
      {"the last good group wins",
       "X (x) requires version 1 of mod Fabric API (Fabric API) (fabric-api), which is missing",
       json::array({missing("fabric-api", "1", "x")})},
      {"a later bad group keeps the earlier good one",
       "X (x) requires version 1 of mod A (a) (not ok), which is missing",
       json::array({missing("a", "1", "x")})},
      {"no ) after the ( ends the scan",
       "X (x) requires version 1 of mod A (a) (b, which is missing",
       json::array({missing("a", "1", "x")})},
      {"( at position 200 starts a group",
       "requires version 1 of mod " + pad200 + "(late), which is missing",
       json::array({missing("late", "1", nullptr)})},
      {"( at position 201 does not",
       "requires version 1 of mod " + pad200 + "x(late), which is missing", json::array()},
      {"positions count characters, not bytes",
       "requires version 1 of mod " + umlauts199 + "x(late), which is missing",
       json::array({missing("late", "1", nullptr)})},
      {"a group whose ) stands after 199 ends the scan",
       "requires version 1 of mod " + pad199 + "(a) (b), which is missing",
       json::array({missing("a", "1", nullptr)})},
      {"the mod piece ends at the next 'of mod '",
       "requires version 1 of mod A of mod B (b), which is missing", json::array()},
      {"no 'of mod '", "Mod (foo) requires version 1 of Bar (bar), which is missing!",
       json::array()},
      {"neither phrase", "Mod (foo) requires version 1 of mod Bar (bar), is broken", json::array()},
      {"no good group", "Mod (foo) requires version 1 of mod Bar (b r), which is missing",
       json::array()},
      {"wanted_by without '(' is null; empty group text is kept as empty",
       "Foo requires version 1 of mod (bar), which is missing\n"
       "Foo ( ) requires version 2 of mod (baz), which is missing",
       json::array({missing("bar", "1", nullptr), missing("baz", "2", "")})},
      {"wanted_by stops at the next (",
       "Mod (foo (bar) requires version 1 of mod (baz), which is missing",
       json::array({missing("baz", "1", "foo")})},
      {"version trimmed to letters, digits and .-+ at both ends",
       "M (m) requires version [>=1.2-beta+3,)\xE2\x80\xA6 of mod (q), which is missing",
       json::array({missing("q", "1.2-beta+3", "m")})},
      {"version that strips to nothing, and none at all",
       "M (m) requires version (( of mod (q), which is missing\n"
       "M (m) of mod (r), which is missing requires version \xE2\x80\x83",
       json::array({missing("q", "", "m"), missing("r", nullptr, "m")})},
      {"current version: every trailing . and ! removed; none without a word",
       "M (m) requires version 2 of mod (q), got 1.0!.!\n"
       "M (m) requires version 2 of mod (r), got \t",
       json::array({outdated("q", "2", "1.0", "m"), outdated("r", "2", nullptr, "m")})},
      {"'which is missing' wins over ', got '",
       "M (m) requires version 2 of mod (q), got 1, which is missing",
       json::array({missing("q", "2", "m")})},
  });
}

TEST(CrashRules, MixinLines) {
  // Two of these names contain "sodium", and the longer one is listed first to show that list
  // order decides, not the closest match. The third starts with U+212A, whose lower case is a
  // plain k. Its literal is split because the E after \xAA would otherwise be read as part of the
  // hex escape.
  const std::vector<std::string> installed = {"Sodium-Extra-0.5.jar", "sodium-0.5.8.jar",
                                              "\xE2\x84\xAA"
                                              "ELVIN-1.jar"};
  // The mod's name is the word that ends in .mixins.json. If that ending is absent or has nothing
  // usable before it, as in ":.mixins.json", the text in square brackets is taken, unless it looks
  // like a time. With no name from either place the line gives no issue. A file that matches is
  // reported in its original spelling, and a name without a file still gives an issue, with a null
  // filename.
  run(
      {
          {"name before .mixins.json, file matched without case",
           "Mixin apply failed sodium-extra.mixins.json:SomeMixin",
           json::array({mixin("sodium-extra", "Sodium-Extra-0.5.jar")})},
          {"the first installed name that contains it wins",
           "x Mixin apply failed sodium.mixins.json:A",
           json::array({mixin("sodium", "Sodium-Extra-0.5.jar")})},
          {"no installed file", "Mixin prepare failed other.mixins.json",
           json::array({mixin("other", nullptr)})},
          {"KELVIN SIGN lowers to k", "Mixin apply failed kelvin.mixins.json",
           json::array({mixin("kelvin",
                              "\xE2\x84\xAA"
                              "ELVIN-1.jar")})},
          {"[name] when there is no .mixins.json", "[examplemod] Mixin prepare failed: bad config",
           json::array({mixin("examplemod", nullptr)})},
          {"[name] when nothing stands before .mixins.json",
           "[examplemod] Mixin apply failed :.mixins.json",
           json::array({mixin("examplemod", nullptr)})},
          {"a time in brackets is no name", "[12:00:01] Mixin apply failed: x", json::array()},
          {"no brackets", "Mixin apply failed: x", json::array()},
          {"[ without ]", "[abc Mixin apply failed", json::array()},
          {"wrong phrase", "Mixin apply for mod a failed a.mixins.json", json::array()},
      },
      installed);
}

TEST(CrashRules, ModsSection) {
  const std::vector<std::string> installed = {"examplemod-1.2.jar"};
  // Sized for the cut at 8000 characters: the section's heading line takes 11, this filler 7980
  // with its newline and "| (*) " 6, which makes 7997. Three characters of the id are left, so
  // "abcdefghij" is reported as "abc".
  const std::string filler = std::string(7979, 'x') + "\n";
  // Blanks, bars and repeated marks before the id are stripped, including the no-break space in
  // the second row. The words "Mod" and "ID" after a mark belong to the table's legend and heading
  // and give no issue. A mod already blamed by a mixin line is not added again, so its first
  // reason stays.
  run(
      {
          {"a marked line", "-- Mods --\n| (*) examplemod | Example Mod | 1.2 |",
           json::array({marked("examplemod", "examplemod-1.2.jar")})},
          {"trimming, bars and repeated marks",
           "-- Mods --\n  \t||  (*)(*) \xC2\xA0 other_mod | x\n\t(*)Mod legend\n| (*) ID |",
           json::array({marked("other_mod", nullptr)})},
          {"only lines with (*) count; no section before the marker",
           "| (*) before |\n-- Mods --\n| unmarked |", json::array()},
          {"a mixin issue for the same id comes first",
           "Mixin apply failed examplemod.mixins.json\n-- Mods --\n| (*) examplemod |",
           json::array({mixin("examplemod", "examplemod-1.2.jar")})},
          {"the section is cut at 8000 characters, a cut line used as cut",
           // 11 + 7980 + 6 characters, then 3 more of the id fit.
           "-- Mods --\n" + filler + "| (*) abcdefghij |", json::array({marked("abc", nullptr)})},
      },
      installed);
}

TEST(CrashRules, OrderDedupAndFallback) {
  // Out of memory leads the list even when its line comes later in the text. Issues are merged by
  // kind and mod id, without the version: two lines that want versions 1 and 2 of b give one
  // issue, with the 1 of the first. The fallback rows have no match for the other rules, and then
  // a single line is quoted with its spaces kept, so "boom " still ends in a blank once the \r is
  // gone.
  run({
      {"oom first, then the rest",
       "Mod (a) requires version 1 of mod (b), which is missing\njava.lang.OutOfMemoryError: x\n"
       "OutOfMemoryError again",
       json::array({kOom, missing("b", "1", "a")})},
      {"the same line twice gives one issue",
       "M (m) requires version 1 of mod (b), which is missing\n"
       "M (m) requires version 2 of mod (b), which is missing\n",
       json::array({missing("b", "1", "m")})},
      {"missing and outdated of one id are two issues",
       "M (m) requires version 1 of mod (b), which is missing\n"
       "M (m) requires version 1 of mod (b), got 0",
       json::array({missing("b", "1", "m"), outdated("b", "1", "0", "m")})},
      {"fallback: the first line with Exception or Caused by:, untrimmed, \\r removed",
       "ok\n  java.lang.IllegalStateException: boom \r\nCaused by: x",
       json::array({unknown("  java.lang.IllegalStateException: boom ")})},
      {"fallback: Caused by:", "a\nCaused by: java.io.IOError\n",
       json::array({unknown("Caused by: java.io.IOError")})},
      {"fallback is case-sensitive", "an exception happened\ncaused by: x", json::array()},
      {"nothing", "", json::array()},
  });
}

}  // namespace
