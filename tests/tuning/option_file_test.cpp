// The option-file rules: the options.txt line edit, the lossy reading and the fixed renderer files.
#include "tuning/option_file.hpp"

#include <gtest/gtest.h>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// One row of the edit table. `text` is the whole file before the edit and `expected` the whole
// file after it, so a change to an unrelated line fails the row too.
struct OptionCase {
  const char* what;
  std::string text;
  const char* key;
  const char* value;
  std::string expected;
};

// The rule behind the rows: a line matches when, after leading white space, it starts with the key
// and a colon follows at once. Each matching line is rewritten in place; with no match, key and
// value are appended at the end. For key "ao", the line "aoMode:1" has an "M" where the colon must
// be, so it stays and "ao:false" is added below it.
TEST(ApplyOption, Table) {
  const OptionCase cases[] = {
      {"empty text", "", "ao", "false", "ao:false\n"},
      {"last line without LF", "a:1", "b", "2", "a:1\nb:2\n"},
      {"CR LF becomes LF on every line", "a:1\r\nao:true\r\nb:2\r\n", "ao", "false",
       "a:1\nao:false\nb:2\n"},
      {"CR at the very end stays", "a:1\r", "b", "2", "a:1\r\nb:2\n"},
      {"every duplicate replaced", "fov:70\nx:1\nfov:80\n", "fov", "0.0",
       "fov:0.0\nx:1\nfov:0.0\n"},
      {"indented line replaced without its indent", "  \trenderDistance:12 extra\n",
       "renderDistance", "6", "renderDistance:6\n"},
      {"unicode white space before the key",
       "\xC2\xA0\xE3\x80\x80"
       "ao:true\n",
       "ao", "false", "ao:false\n"},
      {"longer key sharing the prefix", "aoMode:1\n", "ao", "false", "aoMode:1\nao:false\n"},
      {"blank before the colon", "ao :true\n", "ao", "false", "ao :true\nao:false\n"},
      {"other letter case", "AO:true\n", "ao", "false", "AO:true\nao:false\n"},
      {"blank lines pass through", "\n   \nx:1\n", "y", "2", "\n   \nx:1\ny:2\n"},
      {"two LF at the end keep the empty line", "x:1\n\n", "y", "2", "x:1\n\ny:2\n"},
      {"a BOM hides the first key",
       "\xEF\xBB\xBF"
       "ao:true\n",
       "ao", "false",
       "\xEF\xBB\xBF"
       "ao:true\nao:false\n"},
      {"value with a colon kept after the key", "lastServer:a:b\n", "lastServer", "c",
       "lastServer:c\n"},
  };
  // The edit works in place on its argument, hence the copy of the const row.
  for (const auto& c : cases) {
    std::string text = c.text;
    tuning::apply_option(text, c.key, c.value);
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

// The size, the last byte and the line count pin the embedded text, so an edit of these constants
// has to change the numbers here as well.
TEST(OptionFiles, RendererFilesAreExactBytes) {
  EXPECT_EQ(tuning::kSodiumOptions.size(), 584u);
  EXPECT_EQ(tuning::kSodiumOptions.back(), '}');
  // Counting starts at one because the text ends in "}" without a line feed: 22 line feeds make 23
  // lines.
  size_t lines = 1;
  for (char ch : tuning::kSodiumOptions) lines += ch == '\n';
  EXPECT_EQ(lines, 23u);
  EXPECT_EQ(tuning::kSodiumOptions.find(" \n"), std::string_view::npos);
  EXPECT_EQ(tuning::kNvidiumProperties, "translucency-sort = true\nbfs = true\n");
  // 25 bytes for the first line and 11 for the second, line feeds included.
  EXPECT_EQ(tuning::kNvidiumProperties.size(), 36u);
}

// Invalid UTF-8 becomes U+FFFD instead of an error, while a leading BOM is passed through as
// ordinary text.
TEST(OptionFiles, ReadingIsLossyAndKeepsTheBom) {
  TempDir tmp;
  fs::path f = tmp.path() / "options.txt";
  // A file that does not exist is a success holding an empty optional, which keeps it apart from a
  // file that cannot be read.
  EXPECT_FALSE(tuning::read_options(f)->has_value());
  // Nine bytes: three of BOM, "a:", then 0xFF, 0xC3, "(" and the line feed. 0xC3 opens a two-byte
  // sequence, but "(" cannot continue it, so 0xC3 is replaced alone and "(" survives. The literal
  // is split because "a" is a hex digit and would be taken into the escape before it.
  write_text(f, std::string("\xEF\xBB\xBF"
                            "a:\xFF\xC3(\n",
                            9));
  auto text = tuning::read_options(f);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(**text,
            "\xEF\xBB\xBF"
            "a:\xEF\xBF\xBD\xEF\xBF\xBD(\n");
  // A folder in its place is present but unreadable.
  fs::remove(f);
  fs::create_directory(f);
  auto dir = tuning::read_options(f);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().text(), "io: Is a directory (os error 21)");
}

// This call takes the instance folder itself, not a Paths and an id, and creates the config folder
// under it.
TEST(OptionFiles, NvidiumConfigIsWrittenIntoConfig) {
  TempDir tmp;
  ASSERT_TRUE(tuning::write_nvidium_config(tmp.path() / "i").ok());
  EXPECT_EQ(read_text(tmp.path() / "i" / "config" / "nvidium.properties"),
            tuning::kNvidiumProperties);
}

}  // namespace
