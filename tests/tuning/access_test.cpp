// The access code: exact comparison, the gate, and the installation file beside the executable.
#include "tuning/access.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/support.hpp"

namespace {

TEST(AccessCode, ExactBytesOnly) {
  const std::optional<std::string> code = std::string("Zq7-kP2m!x9A");
  ASSERT_EQ(code->size(), 12u);
  // The NUL case needs the explicit length 13 to keep the byte after the 12 characters of the
  // code. The last case is 1 MiB long, far beyond the code's length.
  const std::pair<std::string, bool> cases[] = {
      {"Zq7-kP2m!x9A", true},
      {"Zq7-kP2m!x9A ", false},
      {" Zq7-kP2m!x9A", false},
      {"zq7-kp2m!x9a", false},
      {"Zq7-kP2m!x9B", false},
      {"Zq7-kP2m!x9", false},
      {"", false},
      {std::string("Zq7-kP2m!x9A\0", 13), false},
      {std::string(1 << 20, 'A'), false},
  };
  for (const auto& [typed, ok] : cases)
    EXPECT_EQ(tuning::access_code_matches(code, typed), ok) << typed.size();
  // Without a configured code nothing matches, the empty text included.
  EXPECT_FALSE(tuning::access_code_matches(std::nullopt, ""));
  EXPECT_FALSE(tuning::access_code_matches(std::nullopt, "Zq7-kP2m!x9A"));
}

// check reports on the current attempt alone, while unlocked remembers any earlier success, so a
// later wrong code returns false without closing the gate.
TEST(AccessCode, GateOpensOnTheRightCodeAndStaysOpen) {
  tuning::AccessGate gate(std::string("abcdefghijkl"));
  EXPECT_FALSE(gate.unlocked());
  EXPECT_FALSE(gate.check("wrong"));
  EXPECT_FALSE(gate.unlocked());
  EXPECT_TRUE(gate.check("abcdefghijkl"));
  EXPECT_TRUE(gate.unlocked());
  EXPECT_FALSE(gate.check("wrong again"));
  EXPECT_TRUE(gate.unlocked());
}

TEST(AccessCode, InstallationFileBesideTheExecutable) {
  char buf[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  ASSERT_GT(n, 0);
  std::filesystem::path file =
      std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path() / "tuning-code";
  // Stops before the test overwrites and then deletes a file it did not create.
  ASSERT_FALSE(std::filesystem::exists(file)) << "a stray code file beside the test";
  // The CRLF and the second line check that only the first line counts, without its carriage
  // return.
  testing_support::write_text(file, "fromthefile\r\nsecond line\n");
  auto code = tuning::installed_access_code();
  // Removed before the comparison, so a mismatch leaves no file to trip the next run.
  std::filesystem::remove(file);
  EXPECT_EQ(code, std::optional<std::string>("fromthefile"));
}

}  // namespace
