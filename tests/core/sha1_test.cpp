// SHA-1 of known texts, whole and in pieces, and of a file.
#include "core/sha1.hpp"

#include <gtest/gtest.h>

#include "support/support.hpp"

TEST(Sha1, KnownDigests) {
  struct Case {
    std::string in, hex;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha1_hex(c.in), c.hex);
    Sha1 h;  // the same in pieces
    // 4097 is one more than 64 blocks of 64 bytes, so the pieces don't line up with SHA-1's blocks
    // and bytes carry over between updates. For "" the loop makes no update at all.
    for (std::size_t i = 0; i < c.in.size(); i += 4097)
      h.update(std::string_view(c.in).substr(i, 4097));
    EXPECT_EQ(h.hex_digest(), c.hex);
  }
  testing_support::TempDir dir;
  testing_support::write_text(dir.path() / "f", "abc");
  EXPECT_EQ(*sha1_file_hex(dir.path() / "f"), cases[1].hex);
  // A file that doesn't exist gives an Io error, not the digest of empty input.
  auto missing = sha1_file_hex(dir.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), LauncherError::Kind::Io);
}
