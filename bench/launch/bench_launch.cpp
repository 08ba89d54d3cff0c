// Time from launch_instance on an installed instance to the game's first output line, against
// starting the same game jar directly with "java -cp", in one run. Prints both medians and their
// ratio. With --loader fabric the instance is a Fabric one whose profile is cached after the first
// launch, and the direct start uses the profile's class path and main class.
//
//   bench_launch [rounds] [--loader fabric]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "loader/profile.hpp"
#include "platform/child.hpp"
#include "support/fake_mojang.hpp"
#include "support/loader_fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace testing_support;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Notes the first game:log line and the game:exit of each run.
class Watch : public AppHandle {
 public:
  // Both waiters share one condition variable, so every event wakes them and each rechecks its own
  // condition. Only the first game:log since the last reset is stamped; later lines leave the time
  // alone.
  void emit(std::string_view event, const json::Out&) override {
    std::lock_guard lk(mu_);
    if (event == "game:log" && !first_line_) first_line_ = SteadyClock::now();
    if (event == "game:exit") exited_ = true;
    cv_.notify_all();
  }
  // Has to run before each measured launch: a time left from the previous run would satisfy
  // wait_first_line at once and give a point earlier than the new start.
  void reset() {
    std::lock_guard lk(mu_);
    first_line_.reset();
    exited_ = false;
  }
  // Returns the time noted in emit, not the time this thread woke up, so the waiter's own
  // scheduling delay stays out of the result.
  SteadyClock::time_point wait_first_line() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return first_line_.has_value(); });
    return *first_line_;
  }
  void wait_exit() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return exited_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<SteadyClock::time_point> first_line_;
  bool exited_ = false;
};

// Sorts its own copy, so the caller's samples keep their order. For an even count it takes the
// upper middle one: 4 samples give index 2, the third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Each round measures the launcher first and the direct start next, so a drift in the machine's
// load touches both. The goal is only printed: a ratio above it still exits with 0, while failed
// setup or a failed launch gives 1.
int main(int argc, char** argv) {
  int rounds = 15;
  std::string loader_kind;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--loader" && i + 1 < argc)
      loader_kind = argv[++i];
    else
      rounds = std::atoi(argv[i]);
  }
  if (!loader_kind.empty() && loader_kind != "fabric") {
    std::fprintf(stderr, "only --loader fabric is measured\n");
    return 2;
  }
  const char* bin = std::getenv("ZARVI_TEST_BIN_DIR");
  const fs::path jar_path = fs::path(bin ? bin : ".") / "tests/game/zarvi-test-game.jar";
  std::string jar = read_text(jar_path);
  if (jar.empty()) {
    std::fprintf(stderr, "missing %s\n", jar_path.c_str());
    return 1;
  }

  TempDir dir;
  MojangLayout layout;
  // With no libraries or assets, the plain instance's class path is the game jar alone, which the
  // direct start can copy exactly.
  layout.libraries = 0;
  layout.assets = 0;
  layout.client_jar = jar;
  layout.main_class = "zarvi.testgame.Main";
  layout.arguments = nlohmann::ordered_json{{"game", {"--username", "${auth_player_name}"}}};
  layout.java_version = {"jre-legacy", 8};
  FakeMojang mojang(layout);
  Endpoints e = mojang.endpoints;
  if (!loader_kind.empty()) {
    LoaderFixtureOptions o;
    o.loader_jar = jar;
    auto fx = add_loader_services(*mojang.srv, o);
    e.fabric_meta = fx.bases["fabric_meta"];
    e.fabric_maven = fx.bases["fabric_maven"];
  }
  auto st = AppState::init_at(Paths(dir.path() / "data"), e);
  if (!st) return 1;
  AppState state = std::move(st).value();
  state.account_store->lock()->upsert(
      auth::ms::Account{"0f0e0d0c-0000-4000-8000-000000000001", "Steve", "token",
                        UtcTime::now().plus_seconds(3600), "refresh"});
  std::string id;
  {
    // The block releases the store's lock before the launch below. The id is copied out because
    // inst is only a reference into the store.
    auto store = state.instance_store->lock();
    auto& inst = store->create("Bench", "1.20.1", 128, 256);
    if (!loader_kind.empty()) inst.loader = Loader::Fabric;
    id = inst.id.text();
    (void)store->save(*state.paths);
  }
  auto watch = std::make_shared<Watch>();
  const std::string args = "{\"instanceId\":\"" + id + "\"}";

  // The first launch installs; it is not measured.
  if (!call(state, "launch_instance", args, watch).ok) return 1;
  // Without this wait, the exit of the unmeasured run could arrive after the first round's reset
  // and end that round's wait_exit too early.
  watch->wait_exit();
  // The direct start's class path and main class: the game jar, after the loader's libraries.
  std::string cp =
      (state.paths->version_dir(testing_support::plain("1.20.1")) / "1.20.1.jar").string();
  std::string main_class = "zarvi.testgame.Main";
  if (!loader_kind.empty()) {
    auto profile =
        loader::read_profile(state.paths->loader_dir(testing_support::plain("1.20.1"), "fabric") /
                             "fabric-version.json");
    if (!profile) return 1;
    std::string libs;
    // Each library brings its own trailing colon, so the game jar can be appended directly:
    // "a.jar:b.jar:" and then the jar's path.
    for (const auto& [key, path] : profile->library_entries) libs += path.string() + ":";
    cp = libs + cp;
    main_class = profile->main_class;
  }

  std::vector<double> launcher, direct;
  for (int i = 0; i < rounds; ++i) {
    watch->reset();
    auto t0 = SteadyClock::now();
    auto r = call(state, "launch_instance", args, watch);
    if (!r.ok) {
      std::fprintf(stderr, "launch failed: %s\n", r.json.c_str());
      return 1;
    }
    launcher.push_back(
        std::chrono::duration<double, std::milli>(watch->wait_first_line() - t0).count());
    // The exit event does not by itself show that the game has left running_games, so the loop
    // after it waits for that too. The direct start and the next launch then begin with no game
    // registered.
    watch->wait_exit();
    while (!state.running_games->lock()->empty()) std::this_thread::yield();

    auto t1 = SteadyClock::now();
    platform::SpawnSpec spec{"java",
                             {"-cp", cp, main_class},
                             state.paths->instance_dir(testing_support::plain(id)),
                             false};
    auto child = platform::spawn_piped(spec, false);
    if (!child) return 1;
    char c;
    // Blocks until the game writes its first byte; end of output without a byte counts as failure.
    if (read(child->out_fd, &c, 1) != 1) return 1;
    direct.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t1).count());
    // Drain and reap.
    char buf[4096];
    // Reading to the end comes before waitpid, since a child blocked on a full pipe would never
    // exit.
    while (read(child->out_fd, buf, sizeof buf) > 0) {
    }
    close(child->out_fd);
    close(child->err_fd);
    int status;
    waitpid(child->pid, &status, 0);
  }
  double l = median(launcher), d = median(direct);
  std::printf("rounds: %d%s\n", rounds, loader_kind.empty() ? "" : ", a cached Fabric instance");
  std::printf("launch_instance to first line (median): %.1f ms\n", l);
  std::printf("java -cp to first line (median):        %.1f ms\n", d);
  // For example, medians of 600 ms and 500 ms print 1.20x, just at the goal.
  std::printf("ratio: %.2fx (goal: within 1.20x)\n", l / d);
  return 0;
}
