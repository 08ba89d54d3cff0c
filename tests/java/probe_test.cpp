// Reading "java -version", and choosing among installed runtimes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "java/probe.hpp"
#include "support/support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::wait_until;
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
  auto not_a_file = dir.path() / "dir/bin/java";
  std::filesystem::create_directories(not_a_file);
  std::vector<std::filesystem::path> list = {broken, not_a_file, a21, b17, c21};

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

TEST(JavaProbe, AProbeThatHangsCountsAsNoAnswer) {
  TempDir dir;
  fs::path hangs = dir.path() / "hangs/bin/java";
  write_text(hangs, "#!/bin/sh\nexec sleep 600\n");
  ::chmod(hangs.c_str(), 0755);
  auto b17 = fake_java(dir, "b", "17.0.9");
  java::set_probe_timeout(std::chrono::milliseconds(300));
  auto probe = java::probe(hangs);
  auto choice = java::find_compatible(17, {hangs, b17});
  java::set_probe_timeout(std::nullopt);
  EXPECT_FALSE(probe.ok);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, b17);
  EXPECT_EQ(java::kProbeTimeout, std::chrono::seconds(15));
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

// The built stand-in java (a real executable), copied to `to`.
void place_fake_java(const fs::path& to) {
  const char* bin = std::getenv("ZARVI_TEST_BIN_DIR");
  fs::create_directories(to.parent_path());
  fs::copy_file(fs::path(bin ? bin : ".") / "tests/fake_java/zarvi-fake-java", to,
                fs::copy_options::overwrite_existing);
}

size_t runs(const fs::path& log) {
  std::string text = read_text(log);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// True once the file's last change lies far enough back for its probe to be kept.
bool settled(const fs::path& p) {
  struct stat st;
  struct timespec now;
  if (stat(p.c_str(), &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return now.tv_sec - st.st_ctim.tv_sec > java::kProbeCacheSettleSeconds;
}

TEST(JavaProbe, KeepsResultsPerUnchangedFile) {
  TempDir dir;
  const fs::path java = dir.path() / "jdk/bin/java";
  const fs::path log = dir.path() / "runs.log";
  place_fake_java(java);
  fs::create_directories(dir.path() / "path");
  fs::create_symlink(java, dir.path() / "path/java");
  fs::create_symlink(java, dir.path() / "linked-java");
  const fs::path script = dir.path() / "shim/bin/java";
  const fs::path script_log = dir.path() / "shim.log";
  write_text(script, "#!/bin/sh\necho run >> '" + script_log.string() +
                         "'\necho 'openjdk version \"21\"' >&2\n");
  chmod(script.c_str(), 0755);
  ScopedEnv calls("ZARVI_FAKE_JAVA_CALLS", log.c_str());
  ScopedEnv version("ZARVI_FAKE_JAVA_VERSION", "17.0.9");
  ScopedEnv path("PATH", (dir.path() / "path").c_str());
  auto select = [&](std::vector<fs::path> list) { return java::find_compatible(17, list); };

  // Just written: asked every time.
  ASSERT_TRUE(select({java}));
  ASSERT_TRUE(select({java}));
  EXPECT_EQ(runs(log), 2u);

  ASSERT_TRUE(
      wait_until([&] { return settled(java) && settled(script); }, std::chrono::seconds(10)));
  // Selections at the same time share the cache safely; each one's answer is right.
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      auto c = select({java});
      if (c && c->path == java && c->major == 17) ++right;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(right, 8);
  const size_t after_first = runs(log);
  EXPECT_GT(after_first, 2u);
  // The same file, also through a link or the search path: no further run, the same choice.
  auto again = select({"java", dir.path() / "linked-java", java});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path, "java");
  EXPECT_EQ(again->major, 17u);
  EXPECT_TRUE(java::probe_cached(java).ok);
  EXPECT_EQ(runs(log), after_first);

  // A script is asked every time.
  ASSERT_TRUE(select({script}));
  ASSERT_TRUE(select({script}));
  EXPECT_EQ(runs(script_log), 2u);

  // Touched: asked again.
  ASSERT_EQ(utimensat(AT_FDCWD, java.c_str(), nullptr, 0), 0);
  ASSERT_TRUE(select({java}));
  EXPECT_EQ(runs(log), after_first + 1);

  // Replaced by another runtime: its answer counts.
  ScopedEnv newer("ZARVI_FAKE_JAVA_VERSION", "21.0.2");
  place_fake_java(dir.path() / "new-java");
  fs::rename(dir.path() / "new-java", java);
  auto replaced = select({java});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->major, 21u);
  EXPECT_EQ(runs(log), after_first + 2);

  // Removed: nothing to choose.
  fs::remove(java);
  EXPECT_FALSE(select({java, "java"}));
}

}  // namespace
