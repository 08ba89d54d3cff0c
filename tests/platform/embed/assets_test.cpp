// The embedded page: which asset a request path finds, the MIME types, and the Brotli store.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/embed/assets.hpp"

namespace {

// A small table of compressed fixtures, built in the test.
struct Fixture {
  // The table points into the strings of compressed, so these vectors must stay unchanged once the
  // constructor is done, and a copied Fixture would still refer to the bytes of the first.
  std::vector<std::string> paths, bodies, compressed;
  std::vector<assets::Asset> table;

  explicit Fixture(std::vector<std::pair<std::string, std::string>> files) {
    for (auto& [path, body] : files) {
      std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
      // Goes in as the room available and comes back as the length written, to which the buffer is
      // then cut.
      size_t size = out.size();
      EXPECT_TRUE(BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                                        reinterpret_cast<const uint8_t*>(body.data()), &size,
                                        reinterpret_cast<uint8_t*>(out.data())));
      out.resize(size);
      paths.push_back(path);
      bodies.push_back(body);
      compressed.push_back(out);
    }
    // A second loop, because the first one still grows the vectors. Growth moves the strings, and
    // short ones keep their bytes inside the object, so pointers taken earlier would dangle.
    for (size_t i = 0; i < paths.size(); ++i) {
      auto* begin = reinterpret_cast<const unsigned char*>(compressed[i].data());
      table.push_back(
          {paths[i], "text/plain", begin, begin + compressed[i].size(), bodies[i].size()});
    }
  }
};

TEST(AssetLookup, RequestPathsAndFallbacks) {
  Fixture f({{"index.html", "shell"},
             {"assets/app-1a2b.js", "script"},
             {"icon.svg", "icon"},
             {"about.html", "about"},
             {"docs/index.html", "docs"},
             {"ü x.txt", "umlaut"}});
  // Escapes are decoded before the search: /%61ssets/app%2D1a2b.js becomes assets/app-1a2b.js. A
  // name may also match with .html added, as /about does, or as a directory with an index.html, as
  // /docs does. What matches nothing gets the top-level index.html, so a missing script is
  // answered with the shell page and not with an error.
  struct Case {
    const char* request;
    const char* found;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/index.html/", "index.html"},
      {"/assets/app-1a2b.js", "assets/app-1a2b.js"},
      {"/assets/app-1a2b.js/", "assets/app-1a2b.js"},
      {"/assets/missing.js", "index.html"},
      {"/%61ssets/app%2D1a2b.js", "assets/app-1a2b.js"},
      {"/about", "about.html"},
      {"/docs", "docs/index.html"},
      {"/docs/", "docs/index.html"},
      {"/%C3%BC%20x.txt", "ü x.txt"},
      {"/../index.html", "index.html"},
      {"/icon.svg", "icon.svg"},
      {"//icon.svg", "index.html"},  // only one leading "/" goes
  };
  for (const auto& c : cases) {
    const assets::Asset* a = assets::lookup(f.table, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->path, c.found) << c.request;
  }
}

TEST(AssetLookup, NoShellMeansNoAnswer) {
  Fixture f({{"assets/app.js", std::string("script")}});
  // The fallback itself needs index.html in the table. Without it the result is null, which
  // callers have to expect.
  EXPECT_EQ(assets::lookup(f.table, "/missing"), nullptr);
}

TEST(AssetLookup, PercentDecoding) {
  // Broken escapes are kept as text, while well-formed escapes that give invalid UTF-8 are
  // replaced. The surrogate's three bytes become three replacement characters, one for each byte;
  // a lone %C3 becomes one.
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"a%20b", "a b"},
      {"%41%62", "Ab"},
      {"100%", "100%"},         // an incomplete escape stays
      {"%zz", "%zz"},           // not hexadecimal
      {"%C3%BC", "\xC3\xBC"},   // ü
      {"%FF", "\xEF\xBF\xBD"},  // invalid UTF-8 becomes U+FFFD
      {"%C3", "\xEF\xBF\xBD"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(assets::percent_decode(c.in), c.out) << c.in;
}

TEST(AssetStore, BrotliRoundTrip) {
  // The lines add up to 208,890 bytes, so this body is far larger than its neighbours, and the
  // empty one covers the other end.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
  Fixture f({{"index.html", "<!doctype html>"}, {"big.txt", big}, {"empty.txt", ""}});
  for (size_t i = 0; i < f.table.size(); ++i) {
    auto body = assets::decompress(f.table[i]);
    ASSERT_TRUE(body) << f.paths[i];
    EXPECT_EQ(*body, f.bodies[i]);
  }
  // A stored size that does not match, or damaged bytes, is an error, not a short page.
  assets::Asset wrong = f.table[1];
  // Off by a single byte, on a copy of the entry, so that the fixture's own table stays intact.
  wrong.raw_size -= 1;
  EXPECT_FALSE(assets::decompress(wrong));
  // Half of a valid stream. The string has to outlive cut, which only points into it.
  std::string damaged = f.compressed[1].substr(0, f.compressed[1].size() / 2);
  assets::Asset cut = f.table[1];
  cut.begin = reinterpret_cast<const unsigned char*>(damaged.data());
  cut.end = cut.begin + damaged.size();
  EXPECT_FALSE(assets::decompress(cut));
}

// The table built into the launcher: the shell is there, every file decompresses to its stored
// size, each carries the MIME type its name gives, and every script and stylesheet is named by
// the shell or, for a page fetched on its first visit, by another script.
TEST(EmbeddedAssets, TableIsComplete) {
  auto table = assets::embedded();
  ASSERT_FALSE(table.empty());
  const assets::Asset* shell = assets::lookup(table, "/");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->path, "index.html");
  auto html = assets::decompress(*shell);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<div id=\"root\"></div>"), std::string::npos);
  auto ends = [](std::string_view p, std::string_view s) {
    return p.size() >= s.size() && p.substr(p.size() - s.size()) == s;
  };
  std::vector<std::pair<std::string_view, std::string>> scripts;
  for (const auto& a : table) {
    if (!ends(a.path, ".js")) continue;
    auto body = assets::decompress(a);
    ASSERT_TRUE(body) << a.path;
    scripts.emplace_back(a.path, std::move(*body));
  }
  bool script = false, style = false;
  for (const auto& a : table) {
    auto body = assets::decompress(a);
    ASSERT_TRUE(body) << a.path;
    EXPECT_EQ(body->size(), a.raw_size);
    std::string_view p = a.path;
    // The MIME type that the name gives.
    const std::pair<std::string_view, std::string_view> kinds[] = {{".html", "text/html"},
                                                                   {".js", "text/javascript"},
                                                                   {".css", "text/css"},
                                                                   {".svg", "image/svg+xml"},
                                                                   {".png", "image/png"}};
    for (auto [ext, mime] : kinds) {
      if (ends(p, ext)) {
        EXPECT_EQ(a.mime, mime) << p;
      }
    }
    if (!ends(p, ".js") && !ends(p, ".css")) continue;
    // The shell refers to its script and the stylesheet by their keys.
    const bool in_shell = html->find("/" + std::string(p)) != std::string::npos;
    script = script || (in_shell && ends(p, ".js"));
    style = style || (in_shell && ends(p, ".css"));
    const std::string name(p.substr(p.rfind('/') + 1));
    bool in_script = false;
    for (const auto& [other, text] : scripts)
      in_script = in_script || (other != p && text.find(name) != std::string::npos);
    EXPECT_TRUE(in_shell || in_script) << p << " is named by nothing";
  }
  EXPECT_TRUE(script);
  EXPECT_TRUE(style);
}

}  // namespace
