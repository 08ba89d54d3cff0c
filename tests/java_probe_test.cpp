// Reading "java -version", and choosing among installed runtimes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "java/probe.hpp"
#include "support/support.hpp"

namespace {

using testing_support::TempDir;
using testing_support::write_text;

TEST(JavaProbe, ParsesVersionOutput) {
  struct Case {
    const char* err;
    const char* out;
    std::optional<uint32_t> major;
  } cases[] = {
      {"openjdk version \"21.0.2\" 2024-01-16\nOpenJDK Runtime Environment\n", "", 21},
      {"java version \"1.8.0_402\"\n", "", 8},
      {"openjdk version \"17\" 2021-09-14\r\n", "", 17},
      {"openjdk version \"23-ea\" 2024-09-17\n", "", std::nullopt},
      {"java version \"1\"\n", "", std::nullopt},
      {"openjdk version \"+11.0.1\"\n", "", 11},
      {"openjdk version \"99999999999.0\"\n", "", std::nullopt},
      {"openjdk version \"25\n", "", 25},  // no closing quote: up to the end of the line
      // The version line on standard output only.
      {"Picked up JAVA_TOOL_OPTIONS: -Xss4m\n", "openjdk version \"21.0.1\"\n", 21},
      // The first line with "version" decides, even when a later one would parse.
      {"version unknown\nopenjdk version \"21\"\n", "", std::nullopt},
      {"this line names its version\n", "openjdk version \"21\"\n", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(java::parse_version_output(c.err, c.out), c.major) << c.err << "|" << c.out;
}

// A fake java that prints its version line on standard error.
std::filesystem::path fake_java(const TempDir& dir, const std::string& name, const std::string& v) {
  auto p = dir.path() / name / "bin/java";
  write_text(p, "#!/bin/sh\necho 'openjdk version \"" + v + "\"' >&2\n");
  chmod(p.c_str(), 0755);
  return p;
}

TEST(JavaProbe, ProbesAndChoosesTheLowestFitting) {
  TempDir dir;
  auto a21 = fake_java(dir, "a", "21.0.2");
  auto b17 = fake_java(dir, "b", "17.0.9");
  auto c21 = fake_java(dir, "c", "21.0.5");
  auto broken = dir.path() / "missing/bin/java";
  std::vector<std::filesystem::path> list = {broken, a21, b17, c21};

  auto probe = java::probe(b17);
  EXPECT_TRUE(probe.ok);
  EXPECT_EQ(probe.major, 17u);
  EXPECT_FALSE(java::probe(broken).ok);

  auto for17 = java::find_compatible(17, list);
  ASSERT_TRUE(for17);
  EXPECT_EQ(for17->path, b17);
  auto for21 = java::find_compatible(21, list);
  ASSERT_TRUE(for21);
  EXPECT_EQ(for21->path, a21);  // the first of two 21s
  EXPECT_EQ(for21->major, 21u);
  EXPECT_FALSE(java::find_compatible(22, list));
}

TEST(JavaProbe, RealJavaAnswers) {
  auto p = java::probe("java");
  ASSERT_TRUE(p.ok);
  EXPECT_GE(p.major, 8u);
}

TEST(JavaProbe, CandidateOrder) {
  TempDir dir;
  write_text(dir.path() / "jvm/one/bin/java", "");
  write_text(dir.path() / "jvm/.hidden.jinfo", "");
  auto list = java::system_candidates("/opt/jdk", dir.path() / "jvm");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], "/opt/jdk/bin/java");
  EXPECT_EQ(list[1], "java");
  std::set<std::string> rest = {list[2].string(), list[3].string()};
  EXPECT_TRUE(rest.count((dir.path() / "jvm/one/bin/java").string()));
  EXPECT_TRUE(rest.count((dir.path() / "jvm/.hidden.jinfo/bin/java").string()));
  // No JAVA_HOME, no JVM directory: only the search path.
  EXPECT_EQ(java::system_candidates(nullptr, dir.path() / "none"),
            std::vector<std::filesystem::path>{"java"});
  EXPECT_EQ(java::system_candidates("\xff", dir.path() / "none").size(), 1u);
}

}  // namespace
