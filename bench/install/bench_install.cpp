// Installation benchmark: a synthetic game version (about 4,000 asset objects, 50 libraries and a
// 25 MB client jar) served on loopback with 20 ms added to every request, fetched 16 at a time by
// the download engine, by aria2c -j16 and by curl --parallel --parallel-max 16. Then a second
// pass over the installed files against a plain stat walk, and the peak memory of each client.
// Prints the measurements and their ratios; asserts nothing.
//
//   bench_install [--assets N] [--delay-ms D] [--work DIR]
//
// Every client runs as a child process so that its wall time and peak RSS are its own.
// Run it through bench/install/run.sh.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/version.hpp"
#include "core/sha1.hpp"
#include "platform/download_engine.hpp"
#include "support/fixture_server.hpp"
#include "versions/install.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One file of the fixture, in memory in main and as a line of a list file in the children. rel is
// relative to the directory a client installs into, so one entry serves every client.
struct Entry {
  std::string url, rel, sha1;
  std::uint64_t size;
};

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The list file: one "url<TAB>relative path<TAB>size<TAB>sha1" line per file.
bool read_entry(std::istream& in, Entry& e) {
  // Returns false only at the end of the list. A line needs all four fields, because std::stoull
  // throws on an empty or non-numeric size. The sha1 is last and runs to the end of the line, as
  // no tab follows it.
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream ss(line);
  std::string size;
  std::getline(ss, e.url, '\t');
  std::getline(ss, e.rel, '\t');
  std::getline(ss, size, '\t');
  std::getline(ss, e.sha1, '\t');
  e.size = std::stoull(size);
  return true;
}

// Child: fetch (or re-check) every file of the list with the engine, 16 at a time, reading the
// list lazily. Prints the time of the work itself.
int run_fetch(const std::string& list, const fs::path& dir) {
  std::ifstream in(list);
  http::Client client(http::ClientOptions{config::kUserAgent});
  // The clock starts after the client is built, so the printed time leaves out process start and
  // client setup. The wall time that Launcher measures includes both.
  auto t0 = Clock::now();
  // The engine pulls jobs from this callback until it returns nullopt. The list is never held
  // whole in this process, so its length does not by itself raise the peak RSS that main compares
  // between a short and a long list.
  auto st = platform::download_all(client, 16, [&]() -> std::optional<platform::DownloadJob> {
    Entry e;
    if (!read_entry(in, e)) return std::nullopt;
    return platform::DownloadJob{e.url, dir / e.rel, e.size, e.sha1, platform::Reuse::SizeOrSha1,
                                 {},    {}};
  });
  double ms = ms_since(t0);
  if (!st) {
    std::fprintf(stderr, "fetch failed: %s\n", st.error().text().c_str());
    return 1;
  }
  // Standard output carries this number alone, and errors go to stderr, because main parses the
  // first output line with std::stod.
  std::printf("%.3f\n", ms);
  return 0;
}

// Child: the whole installation of the version "bench" from the served documents.
int run_install(const fs::path& root, const std::string& meta, const std::string& assets) {
  Endpoints endpoints;
  endpoints.mojang_meta = meta;
  endpoints.mojang_assets = assets;
  http::Client client(http::ClientOptions{config::kUserAgent});
  auto t0 = Clock::now();
  auto r = versions::install::install_version(Paths(root), client, endpoints, "bench",
                                              [](std::string_view, uint64_t, uint64_t) {});
  double ms = ms_since(t0);
  if (!r) {
    std::fprintf(stderr, "install failed: %s\n", r.error().text().c_str());
    return 1;
  }
  std::printf("%.3f\n", ms);
  return 0;
}

// Child: stat every file of the list and compare its size.
int run_statwalk(const std::string& list, const fs::path& dir) {
  std::ifstream in(list);
  auto t0 = Clock::now();
  // The walk parses the same list with the same reader as run_fetch, inside the timed part in both
  // cases. The ratio of the two times therefore compares the file checks with equal parsing cost
  // on each side.
  Entry e;
  std::size_t bad = 0;
  while (read_entry(in, e)) {
    struct stat st;
    if (::stat((dir / e.rel).c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != e.size)
      ++bad;
  }
  double ms = ms_since(t0);
  if (bad) std::fprintf(stderr, "%zu files missing or of the wrong size\n", bad);
  std::printf("%.3f\n", ms);
  return bad ? 1 : 0;
}

// What main learns about one child. A status of -1 means that no reply came from the helper;
// otherwise it is the exit code, or 128 for a child that did not exit normally. out holds only the
// first line of its standard output.
struct ChildRun {
  int status = -1;
  double wall_ms = 0;
  long max_rss_kb = 0;
  std::string out;
};

// Children are started by a small helper process forked before the fixture exists: a child's
// peak RSS would otherwise include the pages of the process it was started from.
struct Launcher {
  // The benchmark's ends of two pipes: requests go out through to, replies come back through from.
  int to = -1, from = -1;

  // main calls this before it generates the file bodies, so that the forked helper stays small.
  // The helper closes its copy of the request pipe's write end; otherwise it would never see
  // end-of-file, and would outlive the benchmark. It leaves through _exit so that the parent's
  // exit handlers and buffered output are not run twice.
  void start() {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) std::abort();
    if (fork() == 0) {
      close(a[1]);
      close(b[0]);
      serve(a[0], b[1]);
      _exit(0);
    }
    // Closing the reply pipe's write end here lets read_all report end-of-file if the helper dies,
    // instead of blocking for good.
    close(a[0]);
    close(b[1]);
    to = a[1];
    from = b[0];
  }

  // Sent as raw bytes between two copies of the same program, so it must stay free of pointers and
  // strings. That is why the child's output travels through a file instead.
  struct Reply {
    int status;
    double wall_ms;
    long max_rss_kb;
  };

  // A pipe may deliver fewer bytes than asked for, so this loops until n bytes have arrived.
  // End-of-file and a read error both give false.
  static bool read_all(int fd, void* p, std::size_t n) {
    auto* c = static_cast<char*>(p);
    while (n) {
      ssize_t r = read(fd, c, n);
      if (r <= 0) return false;
      c += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  // The helper's loop. A request is a 32-bit length followed by that many bytes: the output file,
  // then the argument vector, each string ended by a NUL. Requests are handled strictly one at a
  // time, so children never compete with each other and each reply belongs to the latest request.
  // A closed pipe ends the loop.
  static void serve(int in, int out) {
    while (true) {
      std::uint32_t len = 0;
      if (!read_all(in, &len, sizeof len)) return;
      std::string msg(len, '\0');
      if (!read_all(in, msg.data(), len)) return;
      std::vector<std::string> parts;
      // For the six bytes "a", NUL, "bcd", NUL, the first part is 0 to 1 and the next starts at 2
      // and ends at 5; then at becomes 6, the size, and the loop stops. Empty arguments are kept.
      // The final NUL is required, since the step past it ends the loop.
      for (std::size_t at = 0; at < msg.size();) {
        std::size_t end = msg.find('\0', at);
        parts.push_back(msg.substr(at, end - at));
        at = end + 1;
      }
      Reply r{-1, 0, 0};
      auto t0 = Clock::now();
      pid_t pid = fork();
      if (pid == 0) {
        // Only standard output is redirected, so a child's error messages still reach the
        // terminal. O_TRUNC matters because main passes the same output file for each run.
        int fd = open(parts[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        std::vector<char*> argv;
        for (std::size_t i = 1; i < parts.size(); ++i) argv.push_back(parts[i].data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails, for instance when a tool is not installed. The run is
        // then reported as failed with status 127.
        _exit(127);
      }
      struct rusage ru {};
      int status = 0;
      // wait4 gives the resource usage of this one child. getrusage with RUSAGE_CHILDREN would
      // give the largest peak among all children so far, hiding the smaller ones.
      wait4(pid, &status, 0, &ru);
      r.wall_ms = ms_since(t0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      r.max_rss_kb = ru.ru_maxrss;
      if (write(out, &r, sizeof r) != sizeof r) return;
    }
  }

  ChildRun run(const std::vector<std::string>& args, const fs::path& out_file) {
    std::string msg = out_file.string();
    // Adding the character '\0' puts a real NUL before each argument; a "\0" literal would add
    // nothing. With the one appended after the loop, every string including the last is
    // terminated, as serve expects.
    for (const auto& a : args) msg += '\0' + a;
    msg += '\0';
    auto len = static_cast<std::uint32_t>(msg.size());
    ChildRun r;
    if (write(to, &len, sizeof len) != sizeof len ||
        write(to, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size()))
      return r;
    Reply rep{};
    if (!read_all(from, &rep, sizeof rep)) return r;
    r.status = rep.status;
    r.wall_ms = rep.wall_ms;
    r.max_rss_kb = rep.max_rss_kb;
    // The helper replies only after the child has ended, so the file is complete by now.
    std::ifstream in(out_file);
    std::getline(in, r.out);
    return r;
  }
};

Launcher launcher;

ChildRun spawn(const std::vector<std::string>& args, const fs::path& out_file) {
  return launcher.run(args, out_file);
}

// A body of `n` pseudo-random bytes (different per seed).
std::string body(std::size_t n, std::uint64_t seed) {
  // A xorshift generator, so a seed gives the same bytes and digest on each run. Its state must
  // not be zero, because shifts and xors would keep it there; the + 1 makes seed 0 start at 1. The
  // last copy is cut to fit: with n = 20, the step at i = 16 copies 4 bytes.
  std::string s(n, '\0');
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < n; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(&s[i], &x, std::min<std::size_t>(8, n - i));
  }
  return s;
}

// Asset sizes like a game's: mostly small sounds and textures, some larger ones, a few big
// music tracks.
std::size_t asset_size(std::mt19937_64& rng) {
  // Nine in ten sizes come from a lognormal with a median of 6,000 bytes, clamped to 60 to
  // 400,000. The next 8% lie between 50,000 and 500,000, and the last 2% between 1 and 4 million.
  // For p = 0.95 and a second draw of 0.5, the size is 50,000 + 225,000 = 275,000.
  std::uniform_real_distribution<double> u(0, 1);
  double p = u(rng);
  if (p < 0.90) {
    std::lognormal_distribution<double> small(std::log(6000.0), 1.1);
    return std::clamp<std::size_t>(static_cast<std::size_t>(small(rng)), 60, 400000);
  }
  if (p < 0.98) return 50000 + static_cast<std::size_t>(u(rng) * 450000);
  return 1000000 + static_cast<std::size_t>(u(rng) * 3000000);
}

// The error code overload keeps a failed removal from throwing and ending the benchmark.
void rm(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes come first, so that a measured child starts neither a helper nor a fixture of
  // its own.
  if (argc == 4 && std::string(argv[1]) == "fetch") return run_fetch(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "statwalk") return run_statwalk(argv[2], argv[3]);
  if (argc == 5 && std::string(argv[1]) == "install") return run_install(argv[2], argv[3], argv[4]);

  launcher.start();
  std::size_t assets = 4000;
  int delay_ms = 20;
  fs::path work = fs::temp_directory_path() / "zarvi-bench-install";
  // Options are read in pairs. An unknown name is skipped along with its value, and a last option
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--assets") assets = std::stoul(argv[i + 1]);
    if (k == "--delay-ms") delay_ms = std::stoi(argv[i + 1]);
    if (k == "--work") work = argv[i + 1];
  }
  // The work directory is deleted whole, here and at the end, so --work must name one that holds
  // nothing else.
  rm(work);
  fs::create_directories(work);
  std::string self = fs::read_symlink("/proc/self/exe").string();

  // The fixture: files served with their real digests.
  testing_support::FixtureServer srv;
  std::vector<Entry> entries;
  // The fixed seed repeats the same sizes on each run, so results from separate runs describe the
  // same workload.
  std::mt19937_64 rng(42);
  std::uint64_t total = 0;
  // The order of the calls matters: entry 0 is the jar, 1 to 50 are the libraries, and the assets
  // follow. The version JSON and the quarter list below both rely on it.
  auto add = [&](const std::string& path, const std::string& rel, std::string bytes) {
    auto f = srv.add_file(path, std::move(bytes));
    total += f.size;
    entries.push_back({f.url, rel, f.sha1, f.size});
  };
  add("/v/bench.jar", "versions/bench/bench.jar", body(25 * 1000 * 1000, 1));
  for (int i = 0; i < 50; ++i) {
    std::size_t n = 20000 + static_cast<std::size_t>(std::uniform_real_distribution<>(0, 1)(rng) *
                                                     (i % 10 == 0 ? 3000000 : 600000));
    std::string rel =
        "libraries/org/bench/lib" + std::to_string(i) + "/1.0/lib" + std::to_string(i) + "-1.0.jar";
    add("/" + rel, rel, body(n, 100 + i));
  }
  for (std::size_t i = 0; i < assets; ++i) {
    std::string bytes = body(asset_size(rng), 10000 + i);
    // An asset's path and URL come from its digest, with the first two digits as directory, so the
    // digest has to be taken before the bytes are moved away.
    std::string h = sha1_hex(bytes);
    std::string rel = "assets/objects/" + h.substr(0, 2) + "/" + h;
    add("/assets/" + h.substr(0, 2) + "/" + h, rel, std::move(bytes));
  }
  // The documents of an installation of the same files: manifest, version JSON, asset index.
  {
    nlohmann::ordered_json libs = nlohmann::ordered_json::array(),
                           objects = nlohmann::ordered_json::object();
    // Starts at 1 to leave out the client jar, which goes under "downloads" instead.
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.rel.starts_with("libraries/")) {
        libs.push_back({{"name", "org.bench:lib" + std::to_string(i) + ":1.0"},
                        {"downloads",
                         {{"artifact",
                           {{"path", e.rel.substr(10)},
                            {"url", e.url},
                            {"sha1", e.sha1},
                            {"size", e.size}}}}}});
      } else {
        objects["minecraft/bench/" + std::to_string(i) + ".ogg"] = {{"hash", e.sha1},
                                                                    {"size", e.size}};
      }
    }
    // The documents are built from the inside out: the version JSON carries the index's digest and
    // size, and the manifest carries the version JSON's digest. A change to an inner one has to
    // come before the outer one is made.
    auto index =
        srv.add_json("/indexes/bench.json", nlohmann::ordered_json{{"objects", objects}}.dump());
    const auto& jar = entries[0];
    nlohmann::ordered_json version = {
        {"id", "bench"},
        {"mainClass", "net.minecraft.client.main.Main"},
        {"downloads", {{"client", {{"url", jar.url}, {"sha1", jar.sha1}, {"size", jar.size}}}}},
        {"libraries", libs},
        {"assetIndex",
         {{"id", "bench"},
          {"url", index.url},
          {"sha1", index.sha1},
          {"size", index.size},
          {"totalSize", total}}},
        {"type", "release"}};
    auto vj = srv.add_json("/v/bench.json", version.dump());
    nlohmann::ordered_json manifest = {{"latest", {{"release", "bench"}, {"snapshot", "bench"}}},
                                       {"versions",
                                        {{{"id", "bench"},
                                          {"type", "release"},
                                          {"url", vj.url},
                                          {"time", "2024-01-01T00:00:00+00:00"},
                                          {"releaseTime", "2024-01-01T00:00:00+00:00"},
                                          {"sha1", vj.sha1}}}}};
    // This path and the "/assets/" URLs above have to match the "/meta" and "/assets" bases passed
    // to the install child.
    srv.add_json("/meta/mc/game/version_manifest_v2.json", manifest.dump());
  }
  srv.set_delay(std::chrono::milliseconds(delay_ms));

  // The lists: ours (full, and a quarter of the assets for the memory comparison), aria2's and
  // curl's.
  auto write_list = [&](const fs::path& p, std::size_t n) {
    std::ofstream out(p);
    for (std::size_t i = 0; i < n; ++i)
      out << entries[i].url << '\t' << entries[i].rel << '\t' << entries[i].size << '\t'
          << entries[i].sha1 << '\n';
  };
  write_list(work / "list.tsv", entries.size());
  // The 51 are the jar and the 50 libraries, which stay in both lists. With 4,000 assets this
  // gives 1,051 of 4,051 files.
  std::size_t quarter = 51 + assets / 4;
  write_list(work / "list-quarter.tsv", quarter);
  {
    std::ofstream aria(work / "aria2.txt"), curl(work / "curl.cfg");
    // Both tools get the same files in the same order, each with its own target directory. In
    // aria2's format the indented lines are options of the URL above them.
    for (const auto& e : entries) {
      aria << e.url << "\n  dir=" << (work / "aria2").string() << "\n  out=" << e.rel << "\n";
      curl << "url = \"" << e.url << "\"\noutput = \"" << (work / "curl" / e.rel).string()
           << "\"\n";
    }
  }
  std::printf("fixture: %zu files, %.1f MB, %d ms added per request\n", entries.size(),
              static_cast<double>(total) / 1e6, delay_ms);

  auto report = [](const char* name, const ChildRun& r) {
    std::printf("  %-34s %9.1f ms  peak RSS %7.1f MB%s\n", name, r.wall_ms,
                static_cast<double>(r.max_rss_kb) / 1024.0, r.status == 0 ? "" : "  (FAILED)");
  };
  fs::path out = work / "child.out";

  std::printf("first pass (16 at a time, empty directory):\n");
  auto ours = spawn({self, "fetch", (work / "list.tsv").string(), (work / "ours").string()}, out);
  report("download engine", ours);
  // Counts the distinct client ports in the server's log, then clears it. It has to be called
  // after each first-pass client, or the next count would include the earlier client's
  // connections.
  auto connections = [&] {
    std::set<int> ports;
    for (const auto& r : srv.requests()) ports.insert(r.remote_port);
    srv.clear_log();
    return ports.size();
  };
  std::printf("    connections: %zu\n", connections());
  auto aria = spawn(
      {"aria2c", "-j16", "-x1", "-i", (work / "aria2.txt").string(), "--console-log-level=warn",
       "--summary-interval=0", "--download-result=hide", "--file-allocation=none",
       "--allow-overwrite=true", "--auto-file-renaming=false", "-q"},
      out);
  report("aria2c -j16", aria);
  std::printf("    connections: %zu\n", connections());
  // The output paths lie in directories that do not exist yet, hence --create-dirs.
  auto curl = spawn({"curl", "-sS", "--no-progress-meter", "--parallel", "--parallel-max", "16",
                     "--create-dirs", "-K", (work / "curl.cfg").string()},
                    out);
  report("curl --parallel --parallel-max 16", curl);
  std::printf("    connections: %zu\n", connections());

  std::printf("second pass (every file present):\n");
  // These take the times the children print themselves, without process start. The huge start
  // value loses to any successful run and remains if all three fail.
  double recheck = 1e18, walk = 1e18;
  for (int i = 0; i < 3; ++i) {
    auto r = spawn({self, "fetch", (work / "list.tsv").string(), (work / "ours").string()}, out);
    if (r.status == 0) recheck = std::min(recheck, std::stod(r.out));
    auto w = spawn({self, "statwalk", (work / "list.tsv").string(), (work / "ours").string()}, out);
    if (w.status == 0) walk = std::min(walk, std::stod(w.out));
  }
  std::printf("  %-34s %9.2f ms (best of 3)\n", "engine re-check (size)", recheck);
  std::printf("  %-34s %9.2f ms (best of 3)\n", "plain stat walk", walk);

  std::printf("the installation (install_version; libraries all at once, assets 16 at a time):\n");
  fs::path root = work / "install";
  auto inst = spawn({self, "install", root.string(), srv.url("/meta"), srv.url("/assets")}, out);
  report("install_version, fresh", inst);
  // Only the marker goes; the installed files stay for the second installation to find.
  fs::remove(root / "versions" / "bench" / ".installed-v1");
  auto again = spawn({self, "install", root.string(), srv.url("/meta"), srv.url("/assets")}, out);
  if (again.status == 0)
    std::printf("  %-34s %9.2f ms (marker removed: manifest, index digest, size checks)\n",
                "install_version, re-check", std::stod(again.out));
  rm(root);

  std::printf("memory against the number of files:\n");
  // The quarter list needs an empty directory too, so that both memory figures come from real
  // downloads. The second pass must be over by now, as it reads these files.
  rm(work / "ours");
  auto small =
      spawn({self, "fetch", (work / "list-quarter.tsv").string(), (work / "ours").string()}, out);
  report(("engine, " + std::to_string(quarter) + " files").c_str(), small);
  report(("engine, " + std::to_string(entries.size()) + " files").c_str(), ours);

  // A failed tool counts as 1e18 and so cannot win: with aria2c at 900 ms and curl failed, the
  // better tool is 900 ms.
  double best_tool =
      std::min(aria.status == 0 ? aria.wall_ms : 1e18, curl.status == 0 ? curl.wall_ms : 1e18);
  std::printf("ratios:\n");
  std::printf("  engine / aria2c                    %6.2f\n", ours.wall_ms / aria.wall_ms);
  std::printf("  engine / curl                      %6.2f\n", ours.wall_ms / curl.wall_ms);
  std::printf("  engine / better tool               %6.2f  (goal: <= 1)\n",
              ours.wall_ms / best_tool);
  std::printf("  install_version / better tool      %6.2f\n", inst.wall_ms / best_tool);
  std::printf("  re-check / stat walk               %6.2f  (goal: <= 2)\n", recheck / walk);
  std::printf("  peak RSS, %zu / %zu files        %6.2f  (goal: about 1)\n", entries.size(),
              quarter,
              static_cast<double>(ours.max_rss_kb) / static_cast<double>(small.max_rss_kb));
  std::printf("  peak RSS, engine / aria2c          %6.2f\n",
              static_cast<double>(ours.max_rss_kb) / static_cast<double>(aria.max_rss_kb));
  std::printf("  peak RSS, engine / curl            %6.2f\n",
              static_cast<double>(ours.max_rss_kb) / static_cast<double>(curl.max_rss_kb));
  rm(work);
  // Only the two engine fetches decide the exit code. A missing tool or a ratio beyond its goal
  // does not change it.
  return ours.status == 0 && small.status == 0 ? 0 : 1;
}
