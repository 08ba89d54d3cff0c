// Loader install benchmark, in one run on loopback with 20 ms added to every request:
//  - a Fabric install from empty (a profile of 60 libraries of 256 KiB, each with its SHA-1)
//    against curl --parallel --parallel-max 64 fetching the same URL list: the library phase
//    (after the metadata) and the whole install;
//  - a Forge install from empty (the generated installer with 60 more libraries in its
//    version.json, its two processors run by the system's Java) minus the processors' time,
//    against the same curl fetch of the installer's libraries;
// Prints medians and ratios; asserts nothing. Run it with bench/loader/run.sh [rounds].

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>

#include "loader/loader.hpp"
#include "platform/child.hpp"
#include "support/loader_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace testing_support;
using NJ = nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kLibs = 60;
constexpr std::size_t kLibSize = 256 * 1024;

double ms(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string random_bytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// curl fetching every URL into `dir`, all at once (up to 64); its wall time.
double curl_fetch(const std::vector<std::string>& urls, const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream cfg(dir / "curl.cfg");
  for (std::size_t i = 0; i < urls.size(); ++i)
    cfg << "url = \"" << urls[i] << "\"\noutput = \"" << (dir / std::to_string(i)).string()
        << "\"\n";
  cfg.close();
  auto t0 = Steady::now();
  auto r = platform::run_captured(
      {"curl",
       {"-sS", "--fail", "--parallel", "--parallel-max", "64", "-K", (dir / "curl.cfg").string()},
       std::nullopt,
       true});
  auto t1 = Steady::now();
  if (!r || r->wait_status != 0) std::fprintf(stderr, "curl failed\n");
  return ms(t0, t1);
}

struct Timeline {
  std::mutex mu;
  std::vector<std::pair<std::string, Steady::time_point>> events;
  events::ProgressFn fn() {
    return [this](std::string_view stage, uint64_t cur, uint64_t total) {
      std::lock_guard lk(mu);
      events.emplace_back(
          std::string(stage) + " " + std::to_string(cur) + "/" + std::to_string(total),
          Steady::now());
    };
  }
  // The time of the last event whose text starts with `prefix`.
  Steady::time_point last(const std::string& prefix) {
    Steady::time_point t{};
    for (auto& [e, at] : events)
      if (e.rfind(prefix, 0) == 0) t = at;
    return t;
  }
};

// The loader services with 60 more libraries in the Fabric profile and in the Forge installer's
// version.json; the same bytes on every server it is called for.
struct Served {
  LoaderFixture fx;
  std::vector<std::string> fabric_urls, forge_urls;
};

Served serve(FixtureServer& srv, const LoaderFixtureOptions& o) {
  Served out;
  out.fx = add_loader_services(srv, o);
  auto& fx = out.fx;
  auto& fabric_urls = out.fabric_urls;
  auto& forge_urls = out.forge_urls;
  std::mt19937 rng(7);

  // Fabric: the fixture's profile with 60 more libraries.
  NJ fabric_libs = NJ::array();
  for (int i = 0; i < kLibs; ++i) {
    std::string path =
        "bench/lib" + std::to_string(i) + "/1.0/lib" + std::to_string(i) + "-1.0.jar";
    auto f = srv.add_file("/fabric-maven/" + path, random_bytes(rng, kLibSize));
    fabric_libs.push_back({{"name", "bench:lib" + std::to_string(i) + ":1.0"},
                           {"url", srv.url("/fabric-maven/")},
                           {"sha1", f.sha1}});
    fabric_urls.push_back(f.url);
  }
  srv.add_json("/fabric/v2/versions/loader/1.20.1/0.15.7/profile/json",
               NJ{{"mainClass", o.main_class}, {"libraries", fabric_libs}}.dump());

  // Forge: the fixture's installer with 60 more libraries in its version.json.
  auto parts = installer_parts(srv, fx, "forge");
  for (int i = 0; i < kLibs; ++i) {
    std::string path =
        "bench/flib" + std::to_string(i) + "/1.0/flib" + std::to_string(i) + "-1.0.jar";
    auto f = srv.add_file("/forge-maven/" + path, random_bytes(rng, kLibSize));
    parts.version["libraries"].push_back(
        {{"name", "bench:flib" + std::to_string(i) + ":1.0"},
         {"downloads", {{"artifact", {{"path", path}, {"url", f.url}, {"sha1", f.sha1}}}}}});
  }
  for (const NJ* doc : {&parts.profile, &parts.version})
    for (const auto& l : (*doc)["libraries"]) {
      if (l.contains("downloads")) {
        std::string url = l["downloads"]["artifact"]["url"];
        if (!url.empty() &&
            std::find(forge_urls.begin(), forge_urls.end(), url) == forge_urls.end())
          forge_urls.push_back(url);
      } else if (l.contains("url")) {
        forge_urls.push_back(std::string(l["url"]) + "org/zarvi/forge/lib-b/1.0/lib-b-1.0.jar");
      }
    }
  serve_installer(srv, fx.installer_path["forge"], parts.jar());

  srv.set_delay(std::chrono::milliseconds(20));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const char* bin_env = std::getenv("ZARVI_TEST_BIN_DIR");
  const fs::path bin = bin_env ? bin_env : ".";
  LoaderFixtureOptions o;
  o.loader_jar = read_text(bin / "tests/game/zarvi-test-game.jar");
  o.processor_jar = read_text(bin / "tests/loader/zarvi-test-processor.jar");
  if (o.loader_jar.empty() || o.processor_jar.empty()) {
    std::fprintf(stderr, "missing the stand-in game or processor jar under %s\n", bin.c_str());
    return 1;
  }
  // The launcher's installs and curl each get a server of their own: idle keep-alive connections
  // of one must not hold the other's server threads.
  FixtureServer srv, curl_srv;
  Served ours = serve(srv, o), theirs = serve(curl_srv, o);
  const LoaderFixture& fx = ours.fx;
  const auto& fabric_urls = theirs.fabric_urls;
  const auto& forge_urls = theirs.forge_urls;
  Endpoints endpoints;
  NJ over = NJ::object();
  for (const auto& [k, v] : fx.bases) over[k] = v;
  if (!endpoints.apply_overrides(over.dump())) return 1;
  http::Client client;

  std::vector<double> fab_libs, fab_total, curl_fab, forge_net, forge_proc, curl_forge;
  for (int r = 0; r < rounds; ++r) {
    TempDir d;
    Paths paths(d.path() / "data");
    write_text(paths.version_dir(testing_support::plain("1.20.1")) / "1.20.1.jar", o.loader_jar);
    Timeline fab;
    auto t0 = Steady::now();
    auto p = loader::install_loader(
        {paths, client, endpoints, testing_support::plain("1.20.1"), "java", fab.fn()},
        Loader::Fabric);
    auto t1 = Steady::now();
    if (!p) {
      std::fprintf(stderr, "fabric: %s\n", p.error().text().c_str());
      return 1;
    }
    fab_total.push_back(ms(t0, t1));
    fab_libs.push_back(ms(fab.last("fabric-meta 1/1"), t1));
    curl_fab.push_back(curl_fetch(fabric_urls, d.path() / "curl-fabric"));

    Timeline forge;
    t0 = Steady::now();
    p = loader::install_loader(
        {paths, client, endpoints, testing_support::plain("1.20.1"), "java", forge.fn()},
        Loader::Forge);
    t1 = Steady::now();
    if (!p) {
      std::fprintf(stderr, "forge: %s\n", p.error().text().c_str());
      return 1;
    }
    // The processors' share: from the last library report to the last processor's report (the
    // payload and the data files, a few milliseconds, fall into it as well).
    double proc = ms(forge.last("forge-libs"), forge.last("forge-processors"));
    forge_proc.push_back(proc);
    forge_net.push_back(ms(t0, t1) - proc);
    curl_forge.push_back(curl_fetch(forge_urls, d.path() / "curl-forge"));
  }

  std::printf("rounds: %d, 20 ms added per request\n", rounds);
  std::printf("Fabric, %d libraries of %zu KiB:\n", kLibs + 0, kLibSize / 1024);
  std::printf("  library phase %.1f ms, whole install %.1f ms, curl %.1f ms (medians)\n",
              median(fab_libs), median(fab_total), median(curl_fab));
  std::printf("  ratio libraries / curl: %.2fx (goal: within 1.0x); whole install / curl: %.2fx\n",
              median(fab_libs) / median(curl_fab), median(fab_total) / median(curl_fab));
  std::printf("Forge, %zu libraries, 2 client processors:\n", forge_urls.size());
  std::printf("  install minus processors %.1f ms (processors %.1f ms), curl %.1f ms (medians)\n",
              median(forge_net), median(forge_proc), median(curl_forge));
  std::printf("  ratio: %.2fx (goal: within 1.1x)\n", median(forge_net) / median(curl_forge));
  return 0;
}
