// What long work holds up (not a test; run it with bench/dispatch/hold.sh). Prints measurements
// and ratios against references measured in the same run; asserts nothing.
//
// 1. list_instances while a modpack install trickles (its archive, then its one file, at 60 B/s),
//    against list_instances with nothing else running. Goal: every answer within 100 ms.
// 2. How long dispatch of tuning_detect_gpu keeps the calling (window) thread when lspci takes
//    2 s, against dispatch of tuning_check_password.
// 3. The peak memory of the launcher while lspci floods its output until the query's time limit.
// 4. 20 access-code checks of 4 MB each on the calling thread, against 20 of 12 bytes.
//
//   bench_hold [--trickle-seconds S]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture_server.hpp"
#include "support/mrpack_builder.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace testing_support;

namespace {

double ms_since(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The process's peak resident size so far (VmHWM), in MiB.
double peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Dispatches the call and returns how long dispatch_command kept this thread.
double dispatch_ms(const AppState& st, const std::string& name, const std::string& args) {
  commands::Call c{name, args, [](bool, std::string) {}};
  auto t0 = Steady::now();
  commands::dispatch_command(std::move(c), st, std::make_shared<RecordingApp>());
  return ms_since(t0);
}

void stand_in_lspci(const fs::path& bin, const std::string& script) {
  fs::create_directories(bin);
  write_text(bin / "lspci", "#!/bin/sh\n" + script);
  ::chmod((bin / "lspci").c_str(), 0755);
}

}  // namespace

int main(int argc, char** argv) {
  int trickle_seconds = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--trickle-seconds") == 0) trickle_seconds = std::atoi(argv[i + 1]);
  TempDir dir;
  auto st = AppState::init_at(Paths(dir.path() / "ZarviLauncher"));
  if (!st) {
    std::fprintf(stderr, "state: %s\n", st.error().text().c_str());
    return 1;
  }
  for (int i = 0; i < 20; ++i)
    call(*st, "create_instance",
         R"({"name":"i)" + std::to_string(i) + R"(","versionId":"1.20.1"})");

  // --- 1. list_instances during a trickling modpack install ---------------------------------
  {
    FixtureServer srv;
    const std::size_t size = static_cast<std::size_t>(60 * trickle_seconds);
    auto file = srv.add_file("/cdn/a.jar", std::string(size, 'a'));
    srv.slow_body("/cdn/a.jar", 60, std::chrono::milliseconds(1000));
    std::string pack = build_mrpack(
        mrpack_index("Trickle", {{"minecraft", "1.20.1"}},
                     nlohmann::json::array({mrpack_file("mods/a.jar", file.url, file.sha1)})));
    srv.add_file("/p.mrpack", pack);
    srv.slow_body("/p.mrpack", 60, std::chrono::milliseconds(1000));

    std::vector<double> idle;
    for (int i = 0; i < 20; ++i) {
      auto t0 = Steady::now();
      call(*st, "list_instances");
      idle.push_back(ms_since(t0));
    }
    nlohmann::json args = {{"mrpack_url", srv.url("/p.mrpack")},
                           {"project_id", "p"},
                           {"version_id", "v"},
                           {"version_number", "1"}};
    auto install = call_async(*st, "install_modpack", nlohmann::json{{"args", args}}.dump());
    std::vector<double> busy;
    while (!install.answered()) {
      auto t0 = Steady::now();
      call(*st, "list_instances", "{}", nullptr, std::chrono::seconds(600));
      busy.push_back(ms_since(t0));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    auto r = install.wait();
    std::printf("list_instances during a modpack install at 60 B/s (%zu + %zu bytes): %s\n",
                pack.size(), size, r.ok ? "installed" : r.json.c_str());
    std::printf("  idle      median %8.2f ms\n", median(idle));
    std::printf("  during    median %8.2f ms  max %8.2f ms  (%zu calls; goal: max <= 100 ms)\n",
                median(busy), busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end()),
                busy.size());
  }

  // --- 2. the window thread while lspci is slow ---------------------------------------------
  const fs::path bin = dir.path() / "bin";
  const std::string path = bin.string() + ":/usr/bin:/bin";
  ScopedEnv env("PATH", path.c_str());
  {
    stand_in_lspci(bin, "sleep 2\necho '00:02.0 \"VGA\" \"Intel Corporation\" \"UHD\"'\n");
    double gpu = dispatch_ms(*st, "tuning_detect_gpu", "{}");
    double check = dispatch_ms(*st, "tuning_check_password", R"({"password":"x"})");
    std::printf("dispatch on the window thread with a 2 s lspci\n");
    std::printf("  tuning_detect_gpu     %8.2f ms\n", gpu);
    std::printf("  tuning_check_password %8.2f ms  ratio %.1f\n", check, gpu / check);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the query ends before the next
  }

  // --- 3. peak memory with a flooding lspci -------------------------------------------------
  {
    stand_in_lspci(bin, "yes '00:02.0 \"VGA compatible controller\" \"Intel\" \"flood\"'\n");
    const double before = peak_mib();
    auto r = call(*st, "tuning_detect_gpu");
    std::printf("flooding lspci until the time limit: answer %s\n", r.json.c_str());
    std::printf("  peak memory %8.1f MiB before, %8.1f MiB after\n", before, peak_mib());
  }

  // --- 4. access-code checks of 4 MB on the window thread -----------------------------------
  {
    const std::string big = nlohmann::json{{"password", std::string(4'000'000, 'A')}}.dump();
    const std::string small = R"({"password":"AAAAAAAAAAAA"})";
    double big_ms = 0, small_ms = 0;
    for (int i = 0; i < 20; ++i) big_ms += dispatch_ms(*st, "tuning_check_password", big);
    for (int i = 0; i < 20; ++i) small_ms += dispatch_ms(*st, "tuning_check_password", small);
    std::printf("20 access-code checks on the window thread\n");
    std::printf("  4 MB each   %8.2f ms\n", big_ms);
    std::printf("  12 bytes    %8.2f ms  ratio %.1f\n", small_ms, big_ms / small_ms);
  }
  return 0;
}
