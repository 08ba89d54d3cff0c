// Tuning benchmark (not a test; run it with bench/tuning/run.sh). Prints measurements and ratios
// against references measured in the same run; asserts nothing.
//
// 1. The FPS boost of a Fabric instance (8 mods: version list, project and file each) from a
//    loopback Modrinth that adds D ms to every answer, against curl fetching the same 24
//    addresses one after another on one reused connection. The boost's loop is sequential, so
//    the goal is a ratio of at most 1.1.
// 2. The resource-pack listing of a folder of N packs against a plain readdir + lstat of the same
//    folder (the least any listing must do). Goal: under 2.
//
//   bench_tuning [--delay-ms D] [--packs N] [--rounds R]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture_server.hpp"
#include "support/support.hpp"
#include "tuning/fps_boost.hpp"
#include "tuning/resourcepacks.hpp"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using testing_support::FixtureServer;

namespace {

double ms_since(Steady::time_point t0) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Serves the eight Fabric mods; returns the 24 addresses in the order the boost asks for them.
std::vector<std::string> serve_mods(FixtureServer& srv, const std::vector<std::string>& slugs) {
  std::vector<std::string> urls;
  for (const auto& slug : slugs) {
    auto file = srv.add_file("/cdn/" + slug + ".jar", std::string(256 * 1024, 'j') + slug);
    nlohmann::json versions = nlohmann::json::array({{{"id", "v-" + slug},
                                                      {"project_id", "P-" + slug},
                                                      {"version_number", "1.0"},
                                                      {"files",
                                                       {{{"hashes", {{"sha1", file.sha1}}},
                                                         {"url", file.url},
                                                         {"filename", slug + ".jar"},
                                                         {"primary", true}}}}}});
    srv.add_json("/modrinth/v2/project/" + slug + "/version", versions.dump());
    srv.add_json("/modrinth/v2/project/P-" + slug,
                 nlohmann::json({{"title", slug}, {"icon_url", nullptr}}).dump());
    urls.push_back(srv.url("/modrinth/v2/project/" + slug +
                           "/version?loaders=[%22fabric%22]&game_versions=[%221.20.1%22]"));
    urls.push_back(srv.url("/modrinth/v2/project/P-" + slug));
    urls.push_back(file.url);
  }
  return urls;
}

// curl fetching every address in one process, one after another, on one reused connection.
double run_curl(const std::vector<std::string>& urls) {
  std::vector<std::string> args = {"curl", "-s", "-g", "--http1.1"};
  for (const auto& u : urls) {
    args.push_back("-o");
    args.push_back("/dev/null");
    args.push_back(u);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = Steady::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp("curl", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = ms_since(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "curl failed\n");
  return ms;
}

double run_boost(FixtureServer& srv, const std::vector<std::string>& slugs, const fs::path& root) {
  fs::remove_all(root);
  Endpoints e;
  e.modrinth_api = srv.url("/modrinth");
  http::Client client(http::ClientOptions{"ZarviLauncher/0.9.6"});
  auto t0 = Steady::now();
  auto r =
      tuning::run_fps_boost_install({}, client, e, Paths(root), "bench", "1.20.1", "fabric", slugs);
  double ms = ms_since(t0);
  if (r.installed.size() != slugs.size())
    std::fprintf(stderr, "boost installed only %zu mods\n", r.installed.size());
  return ms;
}

double run_readdir(const fs::path& dir) {
  auto t0 = Steady::now();
  DIR* d = opendir(dir.c_str());
  size_t n = 0;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++n;
  }
  closedir(d);
  double ms = ms_since(t0);
  if (n == 0) std::fprintf(stderr, "empty folder\n");
  return ms;
}

double run_listing(const Paths& paths, size_t expected) {
  auto t0 = Steady::now();
  auto r = tuning::list_resourcepacks(paths, testing_support::plain("bench"));
  double ms = ms_since(t0);
  if (!r || r->size() != expected) std::fprintf(stderr, "listing failed\n");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int delay_ms = 20, packs = 2000, rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--delay-ms")) delay_ms = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--packs")) packs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  testing_support::TempDir tmp;

  const std::vector<std::string> slugs = tuning::fps_boost_slugs(Loader::Fabric)->second;
  FixtureServer srv;
  auto urls = serve_mods(srv, slugs);
  srv.set_delay(std::chrono::milliseconds(delay_ms));
  std::vector<double> boost, curl;
  for (int r = 0; r < rounds; ++r) {
    curl.push_back(run_curl(urls));
    boost.push_back(run_boost(srv, slugs, tmp.path() / "boost"));
  }
  {
    std::set<int> ports;
    for (const auto& r : srv.requests()) ports.insert(r.remote_port);
    std::printf("  connections over all rounds: %zu\n", ports.size());
  }
  double b = median(boost), c = median(curl);
  std::printf("FPS boost, %zu mods, %zu requests, %d ms added per request (median of %d)\n",
              slugs.size(), urls.size(), delay_ms, rounds);
  std::printf("  fps boost   %8.1f ms\n  curl        %8.1f ms\n  ratio       %8.3f (goal <= 1.1)\n",
              b, c, b / c);

  Paths paths(tmp.path() / "packs");
  fs::path dir = paths.instance_dir(testing_support::plain("bench")) / "resourcepacks";
  fs::create_directories(dir);
  for (int i = 0; i < packs; ++i) {
    std::string name = "Pack-" + std::to_string(i) + (i % 3 == 0 ? ".zip.disabled" : ".zip");
    testing_support::write_text(dir / name, "z");
  }
  std::vector<double> plain, listing;
  for (int r = 0; r < rounds * 4; ++r) {
    plain.push_back(run_readdir(dir));
    listing.push_back(run_listing(paths, static_cast<size_t>(packs)));
  }
  double p = median(plain), l = median(listing);
  std::printf("Resource packs, %d packs (median of %d)\n", packs, rounds * 4);
  std::printf("  listing     %8.3f ms\n  readdir+lstat %6.3f ms\n  ratio       %8.3f (goal < 2)\n",
              l, p, l / p);
  return 0;
}
