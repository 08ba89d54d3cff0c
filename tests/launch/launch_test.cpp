// launch_instance end to end: a loopback Mojang serving the stand-in game as the client jar, real
// Java, the real child process, its output and its end; and stop_instance.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "java/probe.hpp"
#include "java/runtime.hpp"
#include "support/auth_fakes.hpp"
#include "support/fake_mojang.hpp"
#include "support/fixture_server.hpp"
#include "support/loader_fixtures.hpp"
#include "support/state_fixture.hpp"

namespace {

const std::string kIndex = std::string("/runtime") + java::kRuntimeIndexPath;

namespace fs = std::filesystem;
using namespace testing_support;

const char* kToken = "mc-secret-token-0123456789";

std::string game_jar() {
  const char* bin = std::getenv("ZARVI_TEST_BIN_DIR");
  return read_text(fs::path(bin ? bin : ".") / "tests/game/zarvi-test-game.jar");
}

// The stand-in game as version 1.20.1 of a loopback Mojang, without libraries or assets.
MojangLayout game_layout(const std::string& java_component, int java_major) {
  MojangLayout l;
  l.libraries = 0;
  l.assets = 0;
  l.client_jar = game_jar();
  EXPECT_GT(l.client_jar.size(), 0u) << "the stand-in game jar is missing";
  l.main_class = "zarvi.testgame.Main";
  l.arguments =
      nlohmann::ordered_json{{"game",
                              {"--username",
                               "${auth_player_name}",
                               "--accessToken",
                               "${auth_access_token}",
                               "--version",
                               "${version_name}",
                               {{"rules", nlohmann::ordered_json::array()}, {"value", "--demo"}}}}};
  l.java_version = {java_component, java_major};
  return l;
}

struct World {
  FakeMojang mojang;
  FixtureServer& srv = *mojang.srv;
  StateDir dir;
  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  std::string id;

  explicit World(const std::string& java_component = "jre-legacy", int java_major = 8,
                 const std::function<void(Endpoints&)>& adjust = {})
      : mojang(game_layout(java_component, java_major)) {
    Endpoints e = mojang.endpoints;
    e.java_runtime_index = srv.url("/runtime");
    e.community_host = "play.zarvi.test";
    if (adjust) adjust(e);
    EXPECT_TRUE(dir.start(e));
    {
      auto accounts = dir.state().account_store->lock();
      accounts->upsert(auth::ms::Account{"0f0e0d0c-0000-4000-8000-000000000001", "Steve", kToken,
                                         UtcTime::now().plus_seconds(3600), "refresh"});
    }
    auto store = dir.state().instance_store->lock();
    id = store->create("Test", "1.20.1", 128, 256).id.text();
    EXPECT_TRUE(store->save(*dir.state().paths));
  }

  fs::path game_dir() const { return dir.state().paths->instance_dir(testing_support::plain(id)); }
  void mode(const std::string& m) { write_text(game_dir() / "mode", m); }
  Reply launch(const std::string& extra = "") { return launch_async(extra).wait(); }
  PendingCall launch_async(const std::string& extra = "") {
    return call_async(dir.state(), "launch_instance",
                      "{\"instanceId\":\"" + id + "\"" + extra + "}", app);
  }
  Reply stop() {
    return call(dir.state(), "stop_instance", "{\"instanceId\":\"" + id + "\"}", app);
  }
  std::vector<nlohmann::json> events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : app->events_named(name)) out.push_back(nlohmann::json::parse(e.payload));
    return out;
  }
  std::vector<std::string> lines(const std::string& stream) const {
    std::vector<std::string> out;
    for (auto& e : events("game:log"))
      if (e["stream"] == stream) out.push_back(e["line"]);
    return out;
  }
  bool has_line(const std::string& stream, const std::string& line) const {
    auto l = lines(stream);
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // Waits for game:exit and returns its code (null as -1000).
  int exit_code() const {
    EXPECT_TRUE(wait_until([&] { return !events("game:exit").empty(); }, std::chrono::seconds(60)));
    auto exits = events("game:exit");
    if (exits.empty()) return -2000;
    EXPECT_EQ(exits[0]["instance_id"], id);
    return exits[0]["code"].is_null() ? -1000 : exits[0]["code"].get<int>();
  }
};

TEST(LaunchE2E, PlaysWithSystemJava) {
  World w;
  auto r = w.launch();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "null");
  EXPECT_EQ(w.exit_code(), 0);
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "game: exiting"); }));
  auto out = w.lines("stdout");
  std::vector<std::string> head(out.begin(), out.begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{"game: started", "arg: --username", "arg: Steve",
                                            "arg: --accessToken", "arg: ********", "arg: --version",
                                            "arg: 1.20.1"}));
  EXPECT_EQ(out[7], "cp: " + (w.dir.state().paths->root() / "versions/1.20.1/1.20.1.jar").string());
  EXPECT_EQ(out.back(), "game: exiting");
  for (const auto& e : w.app->events()) EXPECT_EQ(e.payload.find(kToken), std::string::npos);
  // The game ran in its own directory.
  EXPECT_TRUE(fs::exists(w.game_dir() / "logs/latest.log"));
  EXPECT_TRUE(w.has_line("stdout", "cwd: " + w.game_dir().string()));
  // Progress came from the installation only, every event for this instance.
  auto progress = w.events("install:progress");
  ASSERT_FALSE(progress.empty());
  for (auto& p : progress) EXPECT_EQ(p["instance_id"], w.id);
  EXPECT_EQ(progress.front()["stage"], "manifest");
  // last_played reached instances.json.
  auto stored = nlohmann::json::parse(read_text(w.dir.state().paths->root() / "instances.json"));
  EXPECT_TRUE(stored["instances"][0]["last_played"].is_string());
  // Installed now: the second launch only reads the version.
  EXPECT_TRUE(wait_until([&] { return w.dir.state().running_games->lock()->empty(); }));
  w.app = std::make_shared<RecordingApp>();
  w.mode("exit:3");
  ASSERT_TRUE(w.launch().ok);
  EXPECT_EQ(w.exit_code(), 3);
  EXPECT_EQ(w.events("install:progress").front()["stage"], "ready");
}

TEST(LaunchE2E, OutputModes) {
  World w;
  w.mode("lines");
  ASSERT_TRUE(w.launch().ok);
  EXPECT_EQ(w.exit_code(), 0);
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "last without newline"); }));
  auto out = w.lines("stdout");
  std::vector<std::string> tail(out.end() - 4, out.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"crlf line", "", "inner\rcarriage", "last without newline"}));

  // A line that is not UTF-8 silences standard error, while the game (which writes far more
  // than a pipe holds after it) goes on and ends normally.
  EXPECT_TRUE(wait_until([&] { return w.dir.state().running_games->lock()->empty(); }));
  w.app = std::make_shared<RecordingApp>();
  w.mode("badutf8");
  ASSERT_TRUE(w.launch().ok);
  EXPECT_EQ(w.exit_code(), 0);
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "out: after"); }));
  EXPECT_EQ(w.lines("stderr"), std::vector<std::string>{"err: before"});
}

TEST(LaunchE2E, CrashGivesOneExitWithItsCode) {
  World w;
  w.mode("crash");
  ASSERT_TRUE(w.launch().ok);
  EXPECT_EQ(w.exit_code(), 1);
  ASSERT_TRUE(wait_until([&] {
    for (auto& l : w.lines("stderr"))
      if (l.find("the test game crashed") != std::string::npos) return true;
    return false;
  }));
  EXPECT_EQ(w.events("game:exit").size(), 1u);
}

TEST(LaunchE2E, StopAndOneGamePerInstance) {
  World w;
  w.mode("sleep");
  ASSERT_TRUE(w.launch().ok);
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "game: sleeping"); }));
  auto again = w.launch();
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error(), "instance already running: " + w.id);
  // A running game's instance is not deleted: its folder and its entry stay.
  auto del = call(w.dir.state(), "delete_instance", "{\"id\":\"" + w.id + "\"}", w.app);
  EXPECT_FALSE(del.ok);
  EXPECT_EQ(del.error(), "instance already running: " + w.id);
  EXPECT_TRUE(fs::is_directory(w.dir.state().paths->instance_dir(testing_support::plain(w.id))));
  EXPECT_NE(w.dir.state().instance_store->lock()->get(w.id), nullptr);
  auto stop = call(w.dir.state(), "stop_instance", "{\"instanceId\":\"" + w.id + "\"}", w.app);
  ASSERT_TRUE(stop.ok);
  EXPECT_EQ(stop.json, "null");
  // The entry is gone when Stop answers, so Play right after it is not refused.
  EXPECT_TRUE(w.dir.state().running_games->lock()->empty());
  EXPECT_EQ(w.exit_code(), -1000);
  EXPECT_EQ(w.events("game:exit").size(), 1u);
  // Stopping nothing answers null and emits nothing.
  auto before = w.app->events().size();
  EXPECT_EQ(call(w.dir.state(), "stop_instance", "{\"instanceId\":\"nothing\"}", w.app).json,
            "null");
  EXPECT_EQ(w.app->events().size(), before);
}

TEST(LaunchE2E, ServerJoinTargetsTheCommunityHost) {
  // The status answer's port counts only when its host is the community host (in any case).
  struct Case {
    const char* host;
    const char* port;
    const char* expected_port;
  } cases[] = {
      {"elsewhere.example", "25570", "25565"},
      {"PLAY.zarvi.test", "25570", "25570"},
      {"play.zarvi.test", "25565", "25565"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    World w;
    ASSERT_TRUE(
        w.launch(std::string(",\"server\":{\"host\":\"") + c.host + "\",\"port\":" + c.port + "}")
            .ok);
    EXPECT_EQ(w.exit_code(), 0);
    ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "game: exiting"); }));
    auto out = w.lines("stdout");
    auto it = std::find(out.begin(), out.end(), "arg: --server");
    ASSERT_NE(it, out.end());
    EXPECT_EQ(*(it + 1), "arg: play.zarvi.test");
    EXPECT_EQ(*(it + 2), "arg: --port");
    EXPECT_EQ(*(it + 3), std::string("arg: ") + c.expected_port);
  }
}

TEST(LaunchE2E, BadInput) {
  World w;
  struct Case {
    const char* name;
    std::string args;
    std::string error;
  } cases[] = {
      {"unknown instance", R"({"instanceId":"nope"})", "instance not found: nope"},
      {"host like an option", "{\"instanceId\":\"" + w.id + R"(","server":["-Dx=y",25565]})",
       "invalid server host: -Dx=y"},
  };
  for (const auto& c : cases) {
    auto r = call(w.dir.state(), "launch_instance", c.args, w.app);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  {
    auto accounts = w.dir.state().account_store->lock();
    accounts->active_uuid.reset();
  }
  auto r = w.launch();
  EXPECT_EQ(r.error(), "no account selected");
  EXPECT_TRUE(w.events("game:exit").empty());
  EXPECT_TRUE(w.dir.state().running_games->lock()->empty());  // nothing stays reserved
}

TEST(LaunchE2E, NoJavaAnywhere) {
  World w("comp", 8);
  java::set_candidate_source([] { return std::vector<fs::path>{}; });
  auto m = w.srv.add_json("/runtime/m.json", R"({"files":{}})");
  w.srv.add_json(kIndex, R"({"linux":{"comp":[{"manifest":{"sha1":")" + m.sha1 + R"(","url":")" +
                             m.url + R"("}}]}})");
  auto r = w.launch();
  java::set_candidate_source({});
  EXPECT_EQ(r.error(), "no compatible java found");
  EXPECT_TRUE(w.dir.state().running_games->lock()->empty());
}

TEST(LaunchE2E, PlaysWithDownloadedJava) {
  World w("java-runtime-gamma", 17);
  java::set_candidate_source([] { return std::vector<fs::path>{}; });
  auto java =
      w.srv.add_file("/runtime/files/java",
                     "#!/bin/sh\nexec /usr/lib/jvm/java-17-openjdk-amd64/bin/java \"$@\"\n");
  json::Out files = {
      {"bin", {{"type", "directory"}}},
      {"bin/java",
       {{"type", "file"},
        {"executable", true},
        {"downloads", {{"raw", {{"url", java.url}, {"sha1", java.sha1}, {"size", java.size}}}}}}}};
  auto m = w.srv.add_json("/runtime/m.json", json::dump_compact(json::Out{{"files", files}}));
  w.srv.add_json(kIndex, R"({"linux":{"java-runtime-gamma":[{"manifest":{"sha1":")" + m.sha1 +
                             R"(","url":")" + m.url + R"("}}]}})");
  auto r = w.launch();
  java::set_candidate_source({});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(w.exit_code(), 0);
  EXPECT_TRUE(fs::exists(w.dir.state().paths->java() / "java-runtime-gamma/bin/java"));
  std::vector<std::string> stages;
  for (auto& p : w.events("install:progress"))
    if (p["stage"].get<std::string>().rfind("java", 0) == 0)
      stages.push_back(p["stage"].get<std::string>() + " " +
                       std::to_string(p["current"].get<int>()) + "/" +
                       std::to_string(p["total"].get<int>()));
  EXPECT_EQ(stages,
            (std::vector<std::string>{"java-manifest 0/1", "java-manifest 1/1", "java 2/2"}));
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "game: exiting"); }));
  EXPECT_TRUE(w.has_line("stdout", "arg: Steve"));
}

}  // namespace

namespace {

TEST(LaunchE2E, CosmeticsLeaveFabricInstancesOnly) {
  for (Loader loader : {Loader::Fabric, Loader::Quilt}) {
    World w;
    {
      auto store = w.dir.state().instance_store->lock();
      store->get_mut(w.id)->loader = loader;
    }
    auto mods = w.game_dir() / "mods";
    write_text(mods / "zarvi-cosmetics.jar", "x");
    write_text(mods / "zarvi-cosmetics.jar.disabled", "x");
    write_text(mods / "other.jar", "x");
    auto r = w.launch();
    EXPECT_FALSE(r.ok);  // the loader step is not available yet; the removal comes before it
    const bool fabric = loader == Loader::Fabric;
    EXPECT_EQ(fs::exists(mods / "zarvi-cosmetics.jar"), !fabric);
    EXPECT_EQ(fs::exists(mods / "zarvi-cosmetics.jar.disabled"), !fabric);
    EXPECT_TRUE(fs::exists(mods / "other.jar"));
  }
}

TEST(LaunchE2E, GameStaysStoppableWhenLastPlayedCannotBeWritten) {
  World w;
  w.mode("sleep");
  auto store_file = w.dir.state().paths->root() / "instances.json";
  fs::remove(store_file);
  fs::create_directories(store_file / "blocker");  // the store's rename now fails
  auto r = w.launch();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  ASSERT_TRUE(wait_until([&] { return w.has_line("stdout", "game: sleeping"); }));
  ASSERT_EQ(w.dir.state().running_games->lock()->count(w.id), 1u);
  ASSERT_TRUE(call(w.dir.state(), "stop_instance", "{\"instanceId\":\"" + w.id + "\"}", w.app).ok);
  EXPECT_EQ(w.exit_code(), -1000);
}

}  // namespace

namespace {

// A Stop while the launch prepares: the step under way is held open by its server until the
// test lets it go, the Stop answers meanwhile, and the launch then ends without its game.
TEST(LaunchE2E, StopWhilePreparingEndsTheLaunchBeforeItsGame) {
  struct Step {
    const char* name;
    std::string route;        // what the step waits for
    bool on_sign_in = false;  // the route is the sign-in service's, not Mojang's
    const char* java_component = "jre-legacy";
    int java_major = 8;
    Loader loader = Loader::Vanilla;
  };
  const Step steps[] = {
      {"token refresh", kTokenPath, true},
      {"version install", "/v/1.20.1.json"},
      // No system Java: the runtime index is asked for (and is not even served).
      {"java", kIndex, false, "java-runtime-gamma", 17},
      {"loader", "/fabric/v2/versions/loader", false, "jre-legacy", 8, Loader::Fabric},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    MsFakes ms;
    World w(step.java_component, step.java_major, [&](Endpoints& e) {
      e.ms_login = ms.endpoints.ms_login;
      e.xbl_user = ms.endpoints.xbl_user;
      e.xsts = ms.endpoints.xsts;
      e.mc_services = ms.endpoints.mc_services;
    });
    LoaderFixtureOptions loaders;
    loaders.loader_jar = game_jar();
    auto fx = add_loader_services(w.srv, loaders);
    nlohmann::json bases = nlohmann::json::object();
    for (const auto& [k, v] : fx.bases) bases[k] = v;
    Endpoints e = *w.dir.state().endpoints;
    ASSERT_TRUE(e.apply_overrides(bases.dump()));
    w.dir.state().endpoints = std::make_shared<const Endpoints>(e);
    w.dir.state().instance_store->lock()->get_mut(w.id)->loader = step.loader;
    if (step.on_sign_in) {
      auto accounts = w.dir.state().account_store->lock();
      accounts->upsert(auth::ms::Account{"0f0e0d0c-0000-4000-8000-000000000001", "Steve", kToken,
                                         UtcTime::now().plus_seconds(-60), "refresh"});
    }
    if (step.java_major != 8) java::set_candidate_source([] { return std::vector<fs::path>{}; });
    w.mode("sleep");

    FixtureServer& srv = step.on_sign_in ? ms.srv : w.srv;
    srv.hold(step.route);
    auto launch = w.launch_async();
    ASSERT_TRUE(wait_until([&] { return srv.held(step.route) == 1; })) << launch.wait().json;
    auto stop = w.stop();
    EXPECT_EQ(stop.json, "null");
    EXPECT_FALSE(launch.answered());  // the Stop did not wait for the step
    srv.release(step.route);
    auto r = launch.wait();
    java::set_candidate_source({});
    EXPECT_EQ(r.error(), "launch cancelled");
    // The game never started: no output, no end, no log of its own, nothing registered.
    EXPECT_TRUE(w.events("game:log").empty());
    EXPECT_TRUE(w.events("game:exit").empty());
    EXPECT_FALSE(fs::exists(w.game_dir() / "logs/latest.log"));
    EXPECT_TRUE(w.dir.state().running_games->lock()->empty());
  }
}

// Stop right after Play, wherever the launch is: either the launch is cancelled, or its game has
// started and the Stop ends it. Never does a game go on running after its Stop.
TEST(LaunchE2E, AStopRacingTheStartNeverLeavesTheGameRunning) {
  World w;
  w.mode("sleep");
  int cancelled = 0, ended = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    w.app = std::make_shared<RecordingApp>();
    auto launch = w.launch_async();
    // The Stop comes once the launch holds the instance's place (or has answered already), a
    // little later in each round, so that it meets the launch at every point of its way.
    auto placed = [&] {
      return launch.answered() || w.dir.state().running_games->lock()->count(w.id);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!placed() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(placed());
    for (int spin = 0; spin < round * round * 20; ++spin) std::this_thread::yield();
    EXPECT_EQ(w.stop().json, "null");
    auto r = launch.wait();
    if (r.ok) {
      ++ended;
      EXPECT_EQ(w.exit_code(), -1000);  // killed by the Stop
    } else {
      ++cancelled;
      EXPECT_EQ(r.error(), "launch cancelled");
      EXPECT_TRUE(w.events("game:log").empty());
    }
    if (!wait_until([&] { return w.dir.state().running_games->lock()->empty(); })) {
      ADD_FAILURE() << "a game runs on after its Stop";
      w.stop();
    }
  }
  std::printf("%d launches cancelled, %d games ended by the Stop\n", cancelled, ended);
}

}  // namespace
