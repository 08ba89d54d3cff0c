/*
 * Table tests for turning version text into numbers and for comparing two versions. The comparison
 * rests on the parsing: a piece that is dropped moves the later ones forward, which can change the
 * result.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PartsCase {
  std::string text;
  std::vector<uint32_t> parts;
};

// A piece counts when it is a decimal number that fits in 32 bits, with at most one leading plus.
// Others vanish instead of becoming zero, so 4294967296.1 gives {1}.
TEST(VersionParts, ReadsWholeNumbersAndLeavesOutTheRest) {
  const std::vector<PartsCase> cases = {
      {"0.9.6", {0, 9, 6}},
      {"1.2.3-beta", {1, 2}},
      {"v1.0.0", {0, 0}},
      {"+1.0", {1, 0}},
      {"0.9.6 ", {0, 9}},
      {"4294967296.1", {1}},
      {"4294967295.1", {4294967295u, 1}},
      {"99999999999999999999.2", {2}},
      {"007.08", {7, 8}},
      {"", {}},
      {"1..2", {1, 2}},
      {".1.", {1}},
      {"-1.2", {2}},
      {"+.-.+5", {5}},
      {"++1", {}},
      {"1.2.3.4.5", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(updater::version_parts(c.text), c.parts) << c.text;
}

struct GtCase {
  std::string a, b;
  bool newer;
};

// v1.0.0 loses its first piece and is compared as {0, 0}, which is below {0, 9, 6} and so not
// newer.
TEST(VersionGt, ComparesNumbersWithMissingPartsAsZero) {
  const std::vector<GtCase> cases = {
      {"0.9.6", "0.9.6", false},  {"0.9.7", "0.9.6", true},
      {"0.10", "0.9.6", true},    {"0.9.6.1", "0.9.6", true},
      {"0.9.5", "0.9.6", false},  {"0.9", "0.9.6", false},
      {"0.9.10", "0.9.9", true},  {"1.0", "1.0.0", false},
      {"1.0.0", "1.0", false},    {"1.2.3-beta", "0.9.6", true},
      {"v1.0.0", "0.9.6", false}, {"4294967296.1", "0.9.6", true},
      {"", "0", false},           {"", "0.0.0", false},
      {"0.0.1", "", true},        {"4294967295", "4294967294", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(updater::version_gt(c.a, c.b), c.newer) << c.a << " > " << c.b;
}

}  // namespace
