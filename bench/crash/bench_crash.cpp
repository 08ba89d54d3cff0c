// The crash analysis on a large game log, measured against references in the same run:
//   time:   crash::analyze of an instance with a <N> MB logs/latest.log and a crash report,
//           against "wc -l" of the same two files (both with the files in the page cache);
//   memory: the peak resident size of a process that analyses the <N> MB log, against one that
//           analyses a 1 MB log.
//
//   bench_crash [N]            (default 512)
//   bench_crash --analyze ROOT ID   (the child mode used for the memory measurement)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crash/analysis.hpp"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A log of about `mb` MB in the shape loaders write: time, thread and level, a message; now and
// then a stack trace, a non-ASCII line and a very long line; at the end a missing dependency.
void write_log(const fs::path& file, size_t mb) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  const std::vector<std::string> lines = {
      "[12:00:01] [Render thread/INFO]: Reloading ResourceManager: vanilla, fabric, sodium\n",
      "[12:00:01] [Worker-Main-7/WARN]: Missing sound for event: minecraft:item.goat_horn.play\n",
      "[12:00:02] [Server thread/INFO]: Preparing spawn area: 84%\n",
      "\tat net.minecraft.class_1011.method_4319(class_1011.java:123) ~[client-1.20.1.jar:?]\n",
      "[12:00:03] [Render thread/INFO]: Spieler \xC3\x96"
      "ffentlich beigetreten \xE2\x9C\x94\n",
      "[12:00:04] [main/INFO]: Loaded 12 mixins from sodium.mixins.json (requires version ok)\n",
  };
  const std::string long_line = "[12:00:05] [main/DEBUG]: " + std::string(64 * 1024, 'x') + "\n";
  const size_t target = mb << 20;
  size_t written = 0, n = 0;
  std::string block;
  while (written < target) {
    block.clear();
    while (block.size() < (1 << 20)) {
      block += lines[n % lines.size()];
      if (++n % 100000 == 0) block += long_line;
    }
    out << block;
    written += block.size();
  }
  out << "[12:01:00] [main/ERROR]: Incompatible mods found!\n"
         "\t - Mod 'Mod Menu' (modmenu) 7.2.1 requires version 0.83.0 or later of mod Fabric API "
         "(fabric-api), which is missing!\n";
}

void write_report(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << "---- Minecraft Crash Report ----\nDescription: Initializing game\n\n"
         "java.lang.RuntimeException: Could not execute entrypoint stage 'client'\n";
  for (int i = 0; i < 2000; ++i)
    out << "\tat net.fabricmc.Example.method" << i << "(Example.java)\n";
  out << "\n-- Mods --\n| (*) examplemod | Example Mod | 1.2 |\n| minecraft | Minecraft | 1.20.1 "
         "|\n";
}

fs::path make_instance(const fs::path& root, const std::string& id, size_t mb) {
  const fs::path inst = root / "instances" / id;
  write_log(inst / "logs" / "latest.log", mb);
  write_report(inst / "crash-reports" / "crash-2023-08-01_12.00.00-client.txt");
  return inst;
}

// Runs argv as a child process; returns its peak resident size in KiB (and -1 on failure).
long run_child(const std::vector<std::string>& args, bool quiet) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (quiet) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage ru {};
  if (::wait4(pid, &status, 0, &ru) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return ru.ru_maxrss;
}

template <class F>
double best_of(int rounds, F&& f) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--analyze") {
    auto a = crash::analyze(Paths(argv[2]), argv[3]);
    std::printf("%zu issues\n", a.issues.size());
    return a.issues.empty() ? 1 : 0;
  }
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
  const fs::path root =
      fs::temp_directory_path() / ("zarvi-bench-crash-" + std::to_string(getpid()));
  std::printf("Writing a %zu MB and a 1 MB game log under %s ...\n", mb, root.c_str());
  const fs::path big = make_instance(root, "big", mb);
  make_instance(root, "small", 1);
  const std::string log = (big / "logs" / "latest.log").string();
  const std::string report =
      (big / "crash-reports" / "crash-2023-08-01_12.00.00-client.txt").string();
  const std::string self = fs::canonical("/proc/self/exe").string();

  // Both read the files from the page cache: one warm-up each, then the best of three.
  auto analysis = crash::analyze(Paths(root), "big");
  if (analysis.issues.size() != 2) {
    std::fprintf(stderr, "unexpected analysis: %zu issues\n", analysis.issues.size());
    return 1;
  }
  const std::vector<std::string> wc = {"wc", "-l", log, report};
  run_child(wc, true);
  double t_analyze = best_of(3, [&] { (void)crash::analyze(Paths(root), "big"); });
  double t_wc = best_of(3, [&] { run_child(wc, true); });

  long rss_big = run_child({self, "--analyze", root.string(), "big"}, true);
  long rss_small = run_child({self, "--analyze", root.string(), "small"}, true);
  fs::remove_all(root);
  if (rss_big < 0 || rss_small < 0) {
    std::fprintf(stderr, "the memory runs failed\n");
    return 1;
  }

  std::printf("analyze_crash, %zu MB log + crash report: %.3f s\n", mb, t_analyze);
  std::printf("wc -l of the same files:                 %.3f s\n", t_wc);
  std::printf("  time ratio (analysis / wc -l):         %.2f   (goal <= 2)\n", t_analyze / t_wc);
  std::printf("peak memory, %zu MB log:                 %ld KiB\n", mb, rss_big);
  std::printf("peak memory, 1 MB log:                   %ld KiB\n", rss_small);
  std::printf("  memory ratio (%zu MB / 1 MB):          %.2f   (goal <= 1.2)\n", mb,
              static_cast<double>(rss_big) / static_cast<double>(rss_small));
  return 0;
}
