// Adapter detection: the listing's parsing, the vendor rules, and the real shell run against a
// stand-in lspci on PATH, also through the dispatcher.
#include "tuning/gpu.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

TEST(Gpu, NameFromListing) {
  const std::pair<std::string, std::string> cases[] = {
      {"01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"GA106 [GeForce RTX 3060]\" "
       "-ra1 \"Micro-Star\" \"Device 1234\"\n",
       "NVIDIA Corporation GA106 [GeForce RTX 3060]"},
      {"00:02.0 \"VGA\" \"  Intel Corporation \" \"\tUHD 620 \"\r\n01:00.0 \"3D\" \"NVIDIA\" "
       "\"X\"\n",
       "Intel Corporation UHD 620"},
      {"00:02.0 \"VGA\" \"Intel\" \"UHD\r",
       "Intel UHD"},  // the last piece runs to the end of the line
      {"00:02.0 \"VGA\" \"Intel\"\n", ""},
      {"", ""},
      {"garbage without quotes\n", ""},
      {"00:02.0 \"VGA\" \"Odd\xFF Inc\" \"Card\"", "Odd\xEF\xBF\xBD Inc Card"},
      // Unicode white space around the pieces goes too (U+00A0, U+3000, U+2003, U+0085).
      {"00:02.0 \"VGA\" \"\xC2\xA0Intel\xE3\x80\x80\" \"\xE2\x80\x83UHD 620\xC2\x85\"\n",
       "Intel UHD 620"},
  };
  for (const auto& [out, name] : cases) EXPECT_EQ(tuning::gpu_name_from_listing(out), name) << out;
}

TEST(Gpu, VendorRules) {
  struct Case {
    const char* name;
    const char* vendor;
    bool mesh;
  };
  const Case cases[] = {
      {"NVIDIA Corporation GA106 [GeForce RTX 3060]", "NVIDIA", true},
      {"NVIDIA Corporation GP106 [GeForce GTX 1060 6GB]", "NVIDIA", false},
      {"Some geforce rtx card", "NVIDIA", true},
      {"Advanced Micro Devices, Inc. [AMD/ATI] Navi 23", "AMD", false},
      {"ATI Radeon HD", "AMD", false},
      {"Intel Corporation UHD Graphics 620", "Intel", false},
      {"Matrox G200", "Unknown", false},
      {"", "Unknown", false},
  };
  for (const auto& c : cases) {
    auto g = tuning::classify_gpu(c.name);
    EXPECT_EQ(g.vendor, c.vendor) << c.name;
    EXPECT_EQ(g.supports_mesh_shaders, c.mesh) << c.name;
    EXPECT_EQ(g.name, c.name);
  }
}

class GpuProbe : public ::testing::Test {
 protected:
  // A PATH of the stand-in folder and /usr/bin:/bin (for sh and grep).
  void stand_in(const std::string& script) {
    fs::path p = tmp_.path() / "lspci";
    write_text(p, "#!/bin/sh\n" + script);
    ::chmod(p.c_str(), 0755);
  }
  std::string path() const { return tmp_.path().string() + ":/usr/bin:/bin"; }
  TempDir tmp_;
};

TEST_F(GpuProbe, StandInListing) {
  stand_in(
      "[ \"$1\" = -mm ] || exit 3\n"
      "echo '00:1f.3 \"Audio device\" \"Intel Corporation\" \"HD Audio\"'\n"
      "echo '00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD 620\"'\n"
      "echo '01:00.0 \"3D controller\" \"NVIDIA Corporation\" \"GA106 [GeForce RTX 3060]\"'\n");
  ScopedEnv env("PATH", path().c_str());
  auto g = tuning::detect_gpu();
  EXPECT_EQ(
      g.to_json().dump(),
      R"({"vendor":"Intel","name":"Intel Corporation UHD 620","supports_mesh_shaders":false})");
}

TEST_F(GpuProbe, FailuresGiveUnknown) {
  const char* scripts[] = {
      "exit 1\n",                                              // fails
      "echo 'nothing of interest'\n",                          // grep finds no line and exits 1
      "echo '00:02.0 \"VGA\" \"short\"'\n",                    // too few pieces
      "cat /dev/zero | head -c 100 >/dev/null; echo 'VGA'\n",  // odd line
  };
  for (const char* s : scripts) {
    stand_in(s);
    ScopedEnv env("PATH", path().c_str());
    auto g = tuning::detect_gpu();
    EXPECT_EQ(g.vendor, "Unknown") << s;
    EXPECT_EQ(g.name, "") << s;
  }
  // No lspci at all: a PATH that holds only the shell and grep.
  fs::path bare = tmp_.path() / "bare";
  fs::create_directory(bare);
  fs::create_symlink("/bin/sh", bare / "sh");
  fs::create_symlink("/bin/grep", bare / "grep");
  ScopedEnv env("PATH", bare.c_str());
  auto g = tuning::detect_gpu();
  EXPECT_EQ(g.vendor, "Unknown");
  EXPECT_EQ(g.name, "");
}

TEST_F(GpuProbe, HangingListingIsGivenUp) {
  // The stand-in keeps its output pipe open for longer than the limit.
  stand_in("echo '00:02.0 \"VGA\" \"Intel\" \"UHD\"'\nexec sleep 60\n");
  ScopedEnv env("PATH", path().c_str());
  auto g = tuning::detect_gpu();
  EXPECT_EQ(g.vendor, "Unknown");
  EXPECT_EQ(g.name, "");
}

// The highest resident size of this process so far, in KiB.
long peak_rss_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(GpuProbe, AFloodingListingIsReadOnlyInPart) {
  // 16 MiB of matching lines after the first: only the first line counts, and what is kept of
  // the rest stays small.
  stand_in(
      "echo '00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD 620\"'\n"
      "yes '01:00.0 \"VGA compatible controller\" \"NVIDIA\" \"flood\"' | head -c 16777216\n");
  ScopedEnv env("PATH", path().c_str());
  const long before = peak_rss_kib();
  auto g = tuning::detect_gpu();
  EXPECT_EQ(g.name, "Intel Corporation UHD 620");
  EXPECT_LT(peak_rss_kib() - before, 8 * 1024) << "KiB more at the peak";
}

// The query runs as a task: dispatch returns at once, the window's thread answers other calls
// while the listing hangs, and the answer is the same as before once it comes.
TEST_F(GpuProbe, TheQueryNeverHoldsTheWindowThread) {
  const fs::path gate = tmp_.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  stand_in("read line < '" + gate.string() +
           "'\n"
           "echo '01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"GA106 [GeForce "
           "RTX 3060]\"'\n");
  ScopedEnv env("PATH", path().c_str());
  testing_support::StateDir dir;
  ASSERT_TRUE(dir.start());

  auto gpu = testing_support::call_async(dir.state(), "tuning_detect_gpu");
  ASSERT_TRUE(gpu.dispatched());
  EXPECT_FALSE(gpu.answered());
  // The other event-loop command still answers before its dispatch returns.
  auto check =
      testing_support::call_async(dir.state(), "tuning_check_password", R"({"password":"x"})");
  EXPECT_TRUE(check.answered());
  EXPECT_EQ(check.wait().json, "false");
  EXPECT_TRUE(testing_support::call(dir.state(), "list_instances").ok);
  EXPECT_FALSE(gpu.answered());

  // Let the listing go on: as soon as it waits at the gate, a line opens it.
  int fd = -1;
  ASSERT_TRUE(testing_support::wait_until([&] {
    return (fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
  })) << "the listing no longer waits at its gate";
  ASSERT_EQ(::write(fd, "go\n", 3), 3);
  ::close(fd);
  auto r = gpu.wait();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, R"({"vendor":"NVIDIA","name":"NVIDIA Corporation GA106 [GeForce RTX 3060]",)"
                    R"("supports_mesh_shaders":true})");
}

}  // namespace
