// The shared text rules: UTF-8 decoding and encoding, character counts, white space with trimming
// and splitting, letter case, token replacement and decimal numbers.
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Every White_Space character in UTF-8, then characters that look like white space but are not.
const char* const kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};
// The "+ 1" moves the pointer past the lead byte C2 and leaves A0 alone. Read as Latin-1 that byte
// would be a no-break space, so the row also catches a scan that looks at single bytes.
const char* const kNotWhiteSpace[] = {"\x1C",
                                      "\x1F",
                                      "\xE2\x80\x8B" /* U+200B */,
                                      "\xE1\xA0\x8E" /* U+180E */,
                                      "\xEF\xBB\xBF" /* U+FEFF */,
                                      "\xC2\xA0" + 1 /* a lone continuation byte */,
                                      "\xE2\x80" /* U+2000 cut short */};

TEST(Text, DecodeAndEncode) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> code_point;
    // For a bad sequence this is how far a reader steps on, so it is not zero. "\xC0\x80" gives 1,
    // since C0 can't start a character; "\xF4\x90\x80\x80" gives 1, since 90 after F4 would go
    // past U+10FFFF.
    size_t length;
  } cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA4x", 0xE4, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", std::nullopt, 1},
      {"\xC0\x80", std::nullopt, 1},      // overlong
      {"\xED\xA0\x80", std::nullopt, 1},  // a surrogate
      {"\xE2\x82", std::nullopt, 2},      // cut short: its well-formed start is one piece
      {"\xF4\x90\x80\x80", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    auto d = text::decode_at(c.bytes, 0);
    EXPECT_EQ(d.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
    if (!c.code_point) continue;
    std::string out;
    text::append_utf8(out, *c.code_point);
    // substr drops what follows the character, such as the "x" after "\xC3\xA4".
    EXPECT_EQ(out, c.bytes.substr(0, c.length));
  }
  // The position counts bytes, not characters.
  EXPECT_EQ(text::decode_at("ab\xC3\xA4", 2).code_point, char32_t{0xE4});
}

TEST(Text, CharacterCounts) {
  struct Case {
    std::string text;
    // n counts code points, not bytes. The text of the last two rows has four characters in eight
    // bytes, so n = 3 gives a head of seven bytes; a cut by bytes could split the emoji. An n past
    // the end gives the whole text.
    size_t n;
    std::string head, tail;
  };
  const Case cases[] = {
      {"abc", 5, "abc", "abc"},
      {"abc", 3, "abc", "abc"},
      {"abc", 2, "ab", "bc"},
      {"abc", 0, "", ""},
      {"", 2, "", ""},
      {"a\xC3\xBC\xF0\x9F\x98\x80z", 3, "a\xC3\xBC\xF0\x9F\x98\x80", "\xC3\xBC\xF0\x9F\x98\x80z"},
      {"a\xC3\xBC\xF0\x9F\x98\x80z", 2, "a\xC3\xBC", "\xF0\x9F\x98\x80z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::head_chars(c.text, c.n), c.head) << c.text;
    EXPECT_EQ(text::tail_chars(c.text, c.n), c.tail) << c.text;
  }
}

TEST(Text, WhiteSpace) {
  for (const char* w : kWhiteSpace) {
    const std::string s = w;
    // The result is the byte length of the white space character at the position, 0 where there is
    // none.
    EXPECT_EQ(text::white_space_at(s), s.size()) << s;
    EXPECT_EQ(text::white_space_at("x" + s, 1), s.size()) << s;
    EXPECT_TRUE(text::is_white_space(*text::decode_at(s, 0).code_point)) << s;
    EXPECT_EQ(text::trim(s + "x" + s + "y" + s), "x" + s + "y") << s;
    EXPECT_EQ(text::split_white_space("a" + s + "b"), (std::vector<std::string>{"a", "b"})) << s;
    // This call sees one byte, so the first byte of a longer character such as U+00A0 must not
    // count.
    EXPECT_EQ(text::is_ascii_white_space(s[0]), s.size() == 1) << s;
  }
  for (const char* w : kNotWhiteSpace) {
    const std::string s = w;
    EXPECT_EQ(text::white_space_at(s), 0u) << s;
    EXPECT_EQ(text::trim(s), s) << s;
    EXPECT_EQ(text::split_white_space("a" + s + "b"), (std::vector<std::string>{"a" + s + "b"}));
  }
  // A position at the very end is allowed and finds nothing.
  EXPECT_EQ(text::white_space_at("ab", 2), 0u);
}

TEST(Text, TrimAndSplit) {
  struct Case {
    // start has its front trimmed, end its back, and ascii both ends but of ASCII white space
    // only.
    std::string text, trimmed, start, end, ascii;
    std::vector<std::string> words;
  } cases[] = {
      {"", "", "", "", "", {}},
      {" \t\r\n", "", "", "", "", {}},
      {"  a b  ", "a b", "a b  ", "  a b", "a b", {"a", "b"}},
      // The crash report's mod lines: U+00A0 between the markers.
      {"  \t|| (*) \xC2\xA0 x_mod ",
       "|| (*) \xC2\xA0 x_mod",
       "|| (*) \xC2\xA0 x_mod ",
       "  \t|| (*) \xC2\xA0 x_mod",
       "|| (*) \xC2\xA0 x_mod",
       {"||", "(*)", "x_mod"}},
      // U+3000 and U+2028 at the ends are trimmed; ASCII trimming keeps them.
      {"\xE3\x80\x80v1\xE2\x80\xA8",
       "v1",
       "v1\xE2\x80\xA8",
       "\xE3\x80\x80v1",
       "\xE3\x80\x80v1\xE2\x80\xA8",
       {"v1"}},
      // The game's legacy arguments: runs of any white space separate, empty pieces go.
      {"--username  ${auth_player_name}\xC2\xA0\t--version\xE2\x80\x83\xE2\x80\x83x",
       "--username  ${auth_player_name}\xC2\xA0\t--version\xE2\x80\x83\xE2\x80\x83x",
       "--username  ${auth_player_name}\xC2\xA0\t--version\xE2\x80\x83\xE2\x80\x83x",
       "--username  ${auth_player_name}\xC2\xA0\t--version\xE2\x80\x83\xE2\x80\x83x",
       "--username  ${auth_player_name}\xC2\xA0\t--version\xE2\x80\x83\xE2\x80\x83x",
       {"--username", "${auth_player_name}", "--version", "x"}},
      // Bytes that are no UTF-8 are no white space.
      {" \xFF \x80", "\xFF \x80", "\xFF \x80", " \xFF \x80", "\xFF \x80", {"\xFF", "\x80"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(text::trim_start(c.text), c.start) << c.text;
    EXPECT_EQ(text::trim_end(c.text), c.end) << c.text;
    EXPECT_EQ(text::trim_ascii(c.text), c.ascii) << c.text;
    EXPECT_EQ(text::split_white_space(c.text), c.words) << c.text;
    // front() needs at least one word, so texts that are empty or all white space go to the branch
    // that expects nullopt.
    if (c.words.empty()) {
      EXPECT_EQ(text::first_word(c.text), std::nullopt) << c.text;
    } else {
      EXPECT_EQ(text::first_word(c.text), c.words.front()) << c.text;
    }
  }
}

TEST(Text, LetterCase) {
  struct Case {
    // Some literals in the rows are split because a hex escape takes every hex digit after it:
    // "\x9F" followed by "e" in one literal would be read as a single escape. Lower-casing can
    // also change the length: U+212A has three bytes, its "k" one.
    std::string text, lower, upper, ascii_lower;
  } cases[] = {
      {"", "", "", ""},
      {"voicechat.jar.DISABLED", "voicechat.jar.disabled", "VOICECHAT.JAR.DISABLED",
       "voicechat.jar.disabled"},
      {"Foo.JAR", "foo.jar", "FOO.JAR", "foo.jar"},
      {"NVIDIA Corporation GA106 [GeForce RTX 3060]", "nvidia corporation ga106 [geforce rtx 3060]",
       "NVIDIA CORPORATION GA106 [GEFORCE RTX 3060]",
       "nvidia corporation ga106 [geforce rtx 3060]"},
      {"\xC3\x84rger", "\xC3\xA4rger", "\xC3\x84RGER", "\xC3\x84rger"},  // Ärger
      {"\xC3\x84\xC3\x96\xC3\x9C \xCE\xA3"
       "A",
       "\xC3\xA4\xC3\xB6\xC3\xBC \xCF\x83"
       "a",
       "\xC3\x84\xC3\x96\xC3\x9C \xCE\xA3"
       "A",
       "\xC3\x84\xC3\x96\xC3\x9C \xCE\xA3"
       "a"},  // ÄÖÜ ΣA
      // U+212A KELVIN SIGN lower-cases to "k"; "k" upper-cases to "K".
      {"\xE2\x84\xAA", "k", "\xE2\x84\xAA", "\xE2\x84\xAA"},
      // One character to one: U+00DF stays, U+0130 lower-cases to "i".
      {"stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e",
       "STRA\xC3\x9F"
       "E",
       "stra\xC3\x9F"
       "e"},
      {"\xC4\xB0", "i", "\xC4\xB0", "\xC4\xB0"},
      // U+01C5 (Dž) has both forms.
      {"\xC7\x85", "\xC7\x86", "\xC7\x84", "\xC7\x85"},
      // Bytes that are no UTF-8 stay as they are.
      {"A\xFF\xC0\x80Z", "a\xFF\xC0\x80z", "A\xFF\xC0\x80Z", "a\xFF\xC0\x80z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::to_lower(c.text), c.lower) << c.text;
    EXPECT_EQ(text::to_upper(c.text), c.upper) << c.text;
    // ascii_lower changes A to Z alone, so the C3 84 of "Ärger" stays, while to_lower makes it C3
    // A4.
    EXPECT_EQ(text::ascii_lower(c.text), c.ascii_lower) << c.text;
  }
}

TEST(Text, ReplaceAll) {
  struct Case {
    // The search runs left to right and resumes after each match: in "aaa" the token "aa" matches
    // at 0, the search goes on at 2, and the last "a" stays, giving "ba". An empty token would
    // match everywhere, so it has to leave the text as it is.
    std::string text, token, with, want;
  } cases[] = {
      {"${a}-${a}", "${a}", "x", "x-x"},
      {"${a}", "${a}", "${a}${a}", "${a}${a}"},  // the replacement is not searched again
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      {"", "x", "y", ""},
      {"token tok", "token", "", " tok"},
  };
  for (const auto& c : cases) {
    // replace_all changes its argument in place, so the row is copied and c.text stays for the
    // message.
    std::string s = c.text;
    text::replace_all(s, c.token, c.with);
    EXPECT_EQ(s, c.want) << c.text << " / " << c.token;
  }
}

TEST(Text, ParseU32) {
  struct Case {
    std::string text;
    // One leading "+" is allowed, then digits up to the end of the text; leading zeros don't make
    // it octal. 4294967296 is 2^32 and would wrap to 0 in 32 bits. The twenty nines don't fit 64
    // bits either, so a wider sum checked just at the end could miss the overflow.
    std::optional<uint32_t> value;
  } cases[] = {
      {"0", 0u},
      {"17", 17u},
      {"+1", 1u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
      {"1.0", std::nullopt},
      {"\xD9\xA1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
  };
  for (const auto& c : cases) EXPECT_EQ(text::parse_u32(c.text), c.value) << c.text;
}

}  // namespace
