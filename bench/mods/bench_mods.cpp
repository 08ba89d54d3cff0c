// Mods and modpack benchmark, three measurements, each printed as a ratio against a reference
// measured in the same run; asserts nothing.
//
//  1. Modpack install: a pack listing N files (150) served on loopback with D ms (20) added to
//     every request, installed by modpack::install_modpack, against curl fetching the pack and the
//     same file addresses one after another on one reused connection (one curl process).
//  2. Overrides: a pack with N override files (3,000 of K KiB, 60 MB) read and written into a
//     fresh folder, against bsdtar -x of the same archive into a fresh folder; both run as child
//     processes, so that their wall time and peak RSS are their own (best of three each).
//  3. Installed-mods list: mods::list of an instance with M mods (500) and their metadata,
//     against a plain readdir + stat of the same folder (averages of 50 calls; the first call,
//     which parses the metadata file, is printed apart).
//
//   bench_mods [--files N] [--delay-ms D] [--overrides N] [--override-kb K] [--mods M]
//              [--work DIR]
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/sha1.hpp"
#include "modpack/install.hpp"
#include "mods/mods.hpp"
#include "support/fixture_server.hpp"
#include "support/mrpack_builder.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using testing_support::FixtureServer;
using testing_support::ZipEntry;

namespace {

double ms_since(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

std::string random_bytes(std::mt19937_64& rng, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

struct Child {
  double ms = 0;
  long max_rss_kb = 0;
  int status = 0;
};

// Runs argv as a child process; its wall time and peak RSS.
Child run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto t0 = Steady::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  Child c;
  rusage ru{};
  wait4(pid, &c.status, 0, &ru);
  c.ms = ms_since(t0);
  c.max_rss_kb = ru.ru_maxrss;
  return c;
}

// The child side of measurement 2: read the archive file, read the pack, write the overrides.
int overrides_child(const std::string& archive, const std::string& dir) {
  std::string bytes(fs::file_size(archive), '\0');
  std::ifstream(archive, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  auto pack = modpack::read_mrpack(bytes);
  if (!pack) {
    std::fprintf(stderr, "%s\n", pack.error().text().c_str());
    return 1;
  }
  std::string().swap(bytes);
  fs::create_directories(dir);
  auto st =
      modpack::write_overrides(dir, pack->overrides, [](std::string_view, uint64_t, uint64_t) {});
  if (!st) {
    std::fprintf(stderr, "%s\n", st.error().text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--overrides-child")
    return overrides_child(argv[2], argv[3]);
  size_t files = 150, overrides = 3000, override_kb = 20, mod_count = 500;
  int delay_ms = 20;
  fs::path work = fs::temp_directory_path() / ("zarvi-bench-mods-" + std::to_string(getpid()));
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string f = argv[i];
    size_t v = std::strtoull(argv[i + 1], nullptr, 10);
    if (f == "--files") files = v;
    if (f == "--delay-ms") delay_ms = static_cast<int>(v);
    if (f == "--overrides") overrides = v;
    if (f == "--override-kb") override_kb = v;
    if (f == "--mods") mod_count = v;
    if (f == "--work") work = argv[i + 1];
  }
  fs::remove_all(work);
  fs::create_directories(work);
  std::mt19937_64 rng(42);

  // --- 1. modpack install -------------------------------------------------------------------
  {
    FixtureServer srv;
    nlohmann::json list = nlohmann::json::array();
    std::vector<std::string> urls;
    for (size_t i = 0; i < files; ++i) {
      auto f = srv.add_file("/cdn/f" + std::to_string(i) + ".jar", random_bytes(rng, 16 * 1024));
      list.push_back(
          testing_support::mrpack_file("mods/f" + std::to_string(i) + ".jar", f.url, f.sha1));
      urls.push_back(f.url);
    }
    auto pack =
        srv.add_file("/pack.mrpack", testing_support::build_mrpack(testing_support::mrpack_index(
                                         "Bench", {{"minecraft", "1.20.1"}}, list)));
    urls.insert(urls.begin(), pack.url);
    srv.set_delay(std::chrono::milliseconds(delay_ms));

    fs::path curl_cfg = work / "curl.cfg";
    {
      std::ofstream cfg(curl_cfg);
      for (size_t i = 0; i < urls.size(); ++i)
        cfg << "url = \"" << urls[i] << "\"\noutput = \""
            << (work / "curl" / std::to_string(i)).string() << "\"\n";
    }
    fs::create_directories(work / "curl");
    Child curl = run({"curl", "-s", "--fail", "--config", curl_cfg.string()});

    http::Client client;
    Paths paths(work / "data");
    (void)paths.ensure_dirs();
    platform::FairMutex<InstanceStore> store;
    auto games = std::make_shared<platform::FairMutex<launch::RunningGames>>();
    modpack::ModpackInstallRequest req{pack.url,     "p",          "v",      "1",
                                       std::nullopt, std::nullopt, pack.sha1};
    srv.clear_log();
    auto t0 = Steady::now();
    auto id = modpack::install_modpack([](std::string_view, uint64_t, uint64_t) {}, req, client,
                                       paths, store, games);
    double ours = ms_since(t0);
    if (!id) {
      std::fprintf(stderr, "install failed: %s\n", id.error().text().c_str());
      return 1;
    }
    std::set<int> ports;
    for (const auto& r : srv.requests()) ports.insert(r.remote_port);
    std::printf("modpack install: %zu files + pack, %d ms per request\n", files, delay_ms);
    std::printf("  install_modpack %8.1f ms  (%zu requests, %zu connections)\n", ours,
                srv.requests().size(), ports.size());
    std::printf("  curl, one conn  %8.1f ms  (exit %d)\n", curl.ms, WEXITSTATUS(curl.status));
    std::printf("  ratio           %8.2fx  (goal <= 1.1x)\n", ours / curl.ms);
  }

  // --- 2. overrides ---------------------------------------------------------------------------
  {
    std::vector<ZipEntry> entries;
    for (size_t i = 0; i < overrides; ++i)
      entries.push_back(
          {"overrides/config/d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".cfg",
           random_bytes(rng, override_kb * 1024)});
    fs::path archive = work / "overrides.mrpack";
    {
      std::string zip = testing_support::build_mrpack(
          testing_support::mrpack_index("Bench", {{"minecraft", "1.20.1"}}), entries);
      std::ofstream(archive, std::ios::binary) << zip;
    }
    entries.clear();
    entries.shrink_to_fit();
    // Three rounds each, taking turns, into fresh folders; the best of each counts.
    Child tar, ours;
    tar.ms = ours.ms = 1e18;
    for (int round = 0; round < 3; ++round) {
      fs::path t = work / ("bsdtar" + std::to_string(round));
      fs::path o = work / ("ours" + std::to_string(round));
      fs::create_directories(t);
      Child a = run({"bsdtar", "-x", "-f", archive.string(), "-C", t.string()});
      Child b = run({"/proc/self/exe", "--overrides-child", archive.string(), o.string()});
      if (a.status != 0 || b.status != 0) {
        std::fprintf(stderr, "overrides failed (ours %d, bsdtar %d)\n", b.status, a.status);
        return 1;
      }
      if (a.ms < tar.ms) tar = a;
      if (b.ms < ours.ms) ours = b;
      fs::remove_all(t);
      fs::remove_all(o);
    }
    double mb = static_cast<double>(fs::file_size(archive)) / 1e6;
    std::printf("overrides: %zu files, %.1f MB archive\n", overrides, mb);
    std::printf("  read + write    %8.1f ms  peak RSS %6.1f MB\n", ours.ms,
                ours.max_rss_kb / 1024.0);
    std::printf("  bsdtar -x       %8.1f ms  peak RSS %6.1f MB\n", tar.ms, tar.max_rss_kb / 1024.0);
    std::printf("  ratio           %8.2fx  (goal <= 1.5x)\n", ours.ms / tar.ms);
  }

  // --- 3. installed-mods list -----------------------------------------------------------------
  {
    const Paths root(work / "list");
    const auto inst = testing_support::plain("inst");
    fs::path dir = mods::mods_dir(root, inst);
    fs::create_directories(dir);
    mods::InstanceMeta meta;
    for (size_t i = 0; i < mod_count; ++i) {
      std::string name = "mod-" + std::to_string(i) + ".jar";
      std::ofstream(dir / name) << "jar";
      meta.mods[name] = {"proj" + std::to_string(i), "ver" + std::to_string(i),
                         "1.0." + std::to_string(i), "Mod Title " + std::to_string(mod_count - i),
                         "https://cdn.example/icon.png"};
    }
    (void)mods::write_meta(root, inst, meta);
    const int rounds = 50;
    size_t seen = 0;
    auto t0 = Steady::now();
    for (int r = 0; r < rounds; ++r) {
      DIR* d = opendir(dir.c_str());
      while (dirent* e = readdir(d)) {
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++seen;
      }
      closedir(d);
    }
    double plain = ms_since(t0) / rounds;
    t0 = Steady::now();
    if (!mods::list(root, "inst")) return 1;
    double first = ms_since(t0);  // parses zarvi-meta.json; later calls reuse it while unchanged
    t0 = Steady::now();
    for (int r = 0; r < rounds; ++r) {
      auto l = mods::list(root, "inst");
      if (!l || l->size() != mod_count) return 1;
    }
    double ours = ms_since(t0) / rounds;
    std::printf("installed-mods list: %zu mods with metadata (%zu entries seen)\n", mod_count,
                seen / rounds);
    std::printf("  mods::list      %8.2f ms  (first call, parsing the metadata: %.2f ms)\n", ours,
                first);
    std::printf("  readdir + stat  %8.2f ms\n", plain);
    std::printf("  ratio           %8.2fx  (goal < 2x)\n", ours / plain);
  }
  fs::remove_all(work);
  return 0;
}
