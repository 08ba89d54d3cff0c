// Lone UTF-16 surrogates in JSON texts from the page.
#include "core/json_surrogates.hpp"

#include <gtest/gtest.h>

#include "core/json.hpp"

namespace {

// The replacement works on the JSON text before it is parsed, and the result must then parse. A
// high surrogate counts as paired only when a low one follows directly: of high, high, low, the
// first is replaced and the other two stay.
TEST(JsonSurrogates, LoneOnesBecomeTheReplacementCharacter) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"lone high", R"({"name":"a\ud800b"})", R"({"name":"a\ufffdb"})"},
      {"lone low", R"(["\uDC00"])", R"(["\ufffd"])"},
      {"high at the end", R"("x\ud83d")", R"("x\ufffd")"},
      {"high before a non-surrogate escape", R"("\ud83d\u0041")", R"("\ufffd\u0041")"},
      {"two highs", R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")"},
      {"a pair stays", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
      {"an escaped backslash is no escape", R"("\\ud800")", R"("\\ud800")"},
      {"quotes and other escapes", R"({"a\"\n":"\t"})", R"({"a\"\n":"\t"})"},
      {"outside strings nothing changes", R"([1, true, null])", R"([1, true, null])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::replace_lone_surrogates(c.in), c.out) << c.name;
    EXPECT_TRUE(json::parse(json::replace_lone_surrogates(c.in)).ok()) << c.name;
  }
  // Following one text through the parser shows the final value: U+FFFD, which is EF BF BD in
  // UTF-8.
  auto v = json::parse(json::replace_lone_surrogates(R"("a\ud800")"));
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->s, "a\xef\xbf\xbd");
}

}  // namespace
