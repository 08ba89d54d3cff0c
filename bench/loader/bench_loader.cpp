// Loader benchmark, in one run on loopback with 20 ms added to every request:
//  - a Fabric install from empty (a profile of 60 libraries of 256 KiB, each with its SHA-1)
//    against curl --parallel --parallel-max 64 fetching the same URL list: the library phase
//    (after the metadata) and the whole install;
//  - a Forge install from empty (the generated installer with 60 more libraries in its
//    version.json, its two processors run by the system's Java) minus the processors' time,
//    against the same curl fetch of the installer's libraries;
//  - Play of the cached Fabric instance to the game's first line against "java -cp" with the same
//    class path and main class (no added latency).
// Prints medians and ratios; asserts nothing. Run it with bench/loader/run.sh [rounds].
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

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

// Notes the first game:log line and the game:exit.
class Watch : public AppHandle {
 public:
  void emit(std::string_view event, const json::Out&) override {
    std::lock_guard lk(mu_);
    if (event == "game:log" && !first_) first_ = Steady::now();
    if (event == "game:exit") exited_ = true;
    cv_.notify_all();
  }
  void reset() {
    std::lock_guard lk(mu_);
    first_.reset();
    exited_ = false;
  }
  Steady::time_point first_line() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return first_.has_value(); });
    return *first_;
  }
  void wait_exit() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return exited_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Steady::time_point> first_;
  bool exited_ = false;
};

struct Timeline {
  std::mutex mu;
  std::vector<std::pair<std::string, Steady::time_point>> events;
  versions::install::ProgressFn fn() {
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
    write_text(paths.version_dir("1.20.1") / "1.20.1.jar", o.loader_jar);
    Timeline fab;
    auto t0 = Steady::now();
    auto p = loader::install_loader({paths, client, endpoints, "1.20.1", "java", fab.fn()},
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
    p = loader::install_loader({paths, client, endpoints, "1.20.1", "java", forge.fn()},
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

  // Play of a cached Fabric instance.
  srv.set_delay(std::chrono::milliseconds(0));
  TempDir dir;
  auto client_jar = srv.add_file("/files/client.jar", o.loader_jar);
  auto index = srv.add_json("/files/index.json", R"({"objects":{}})");
  NJ v = {{"id", "1.20.1"},
          {"type", "release"},
          {"mainClass", "zarvi.testgame.Main"},
          {"arguments", {{"game", {"--username", "${auth_player_name}"}}}},
          {"downloads",
           {{"client",
             {{"url", client_jar.url}, {"sha1", client_jar.sha1}, {"size", client_jar.size}}}}},
          {"libraries", NJ::array()},
          {"assetIndex",
           {{"id", "5"},
            {"url", index.url},
            {"sha1", index.sha1},
            {"size", index.size},
            {"totalSize", 0}}},
          {"javaVersion", {{"component", "jre-legacy"}, {"majorVersion", 8}}}};
  auto vj = srv.add_json("/files/1.20.1.json", v.dump());
  srv.add_json("/mojang/mc/game/version_manifest_v2.json",
               NJ{{"latest", {{"release", "1.20.1"}, {"snapshot", "1.20.1"}}},
                  {"versions",
                   {{{"id", "1.20.1"}, {"type", "release"}, {"url", vj.url}, {"sha1", vj.sha1}}}}}
                   .dump());
  endpoints.mojang_meta = srv.url("/mojang");
  endpoints.mojang_assets = srv.url("/assets");
  auto st = AppState::init_at(Paths(dir.path() / "data"), endpoints);
  if (!st) return 1;
  AppState state = std::move(st).value();
  state.account_store->lock()->upsert(
      auth::ms::Account{"0f0e0d0c-0000-4000-8000-000000000001", "Steve", "token",
                        UtcTime::now().plus_seconds(3600), "refresh"});
  std::string id;
  {
    auto store = state.instance_store->lock();
    auto& inst = store->create("Bench", "1.20.1", 128, 256);
    inst.loader = Loader::Fabric;
    id = inst.id;
    (void)store->save(*state.paths);
  }
  auto watch = std::make_shared<Watch>();
  const std::string args = "{\"instanceId\":\"" + id + "\"}";
  auto first = call(state, "launch_instance", args, watch);  // installs; not measured
  if (!first.ok) {
    std::fprintf(stderr, "launch failed: %s\n", first.json.c_str());
    return 1;
  }
  watch->wait_exit();
  auto profile =
      loader::read_profile(state.paths->version_dir("1.20.1-fabric") / "fabric-version.json");
  if (!profile) return 1;
  std::string cp;
  for (const auto& [key, path] : profile->library_entries) cp += path.string() + ":";
  cp += (state.paths->version_dir("1.20.1") / "1.20.1.jar").string();

  std::vector<double> play, direct;
  for (int i = 0; i < rounds * 3; ++i) {
    watch->reset();
    auto t0 = Steady::now();
    auto r = call(state, "launch_instance", args, watch);
    if (!r.ok) return 1;
    play.push_back(ms(t0, watch->first_line()));
    watch->wait_exit();
    while (!state.running_games->lock()->empty()) std::this_thread::yield();

    auto t1 = Steady::now();
    auto child = platform::spawn_piped(
        {"java", {"-cp", cp, profile->main_class}, state.paths->instance_dir(id), false}, false);
    if (!child) return 1;
    char c;
    if (read(child->out_fd, &c, 1) != 1) return 1;
    direct.push_back(ms(t1, Steady::now()));
    char buf[4096];
    while (read(child->out_fd, buf, sizeof buf) > 0) {
    }
    close(child->out_fd);
    close(child->err_fd);
    int status;
    waitpid(child->pid, &status, 0);
  }

  std::printf("rounds: %d (Play: %d), 20 ms added per request for the installs\n", rounds,
              rounds * 3);
  std::printf("Fabric, %d libraries of %zu KiB:\n", kLibs + 0, kLibSize / 1024);
  std::printf("  library phase %.1f ms, whole install %.1f ms, curl %.1f ms (medians)\n",
              median(fab_libs), median(fab_total), median(curl_fab));
  std::printf("  ratio libraries / curl: %.2fx (goal: within 1.0x); whole install / curl: %.2fx\n",
              median(fab_libs) / median(curl_fab), median(fab_total) / median(curl_fab));
  std::printf("Forge, %zu libraries, 2 client processors:\n", forge_urls.size());
  std::printf("  install minus processors %.1f ms (processors %.1f ms), curl %.1f ms (medians)\n",
              median(forge_net), median(forge_proc), median(curl_forge));
  std::printf("  ratio: %.2fx (goal: within 1.1x)\n", median(forge_net) / median(curl_forge));
  std::printf("Play of a cached Fabric instance to the first line: %.1f ms, java -cp %.1f ms\n",
              median(play), median(direct));
  std::printf("  ratio: %.2fx (goal: within 1.2x)\n", median(play) / median(direct));
  return 0;
}
