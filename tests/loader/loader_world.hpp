#pragma once
// A data directory with the game version installed, the stand-in loader services on a loopback
// server, and the launcher's loader step with its progress reports recorded: the world of the
// loader tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "loader/loader.hpp"
#include "support/loader_fixtures.hpp"
#include "support/support.hpp"

namespace loader_test {

namespace fs = std::filesystem;
using namespace testing_support;
using nlohmann::json;

inline fs::path bin_dir() {
  const char* bin = std::getenv("ZARVI_TEST_BIN_DIR");
  return bin ? bin : ".";
}

struct World {
  TempDir dir;
  FixtureServer srv;
  Paths paths{dir.path() / "data"};
  http::Client client;
  Endpoints endpoints;
  LoaderFixture fx;
  std::string game_jar = read_text(bin_dir() / "tests/game/zarvi-test-game.jar");
  std::mutex mu;
  std::vector<std::string> events;
  std::chrono::milliseconds limit = std::chrono::minutes(15);
  std::uint64_t unpack_limit = loader::zip::kMaxEntry;
  std::uint64_t installer_limit = loader::zip::kMaxArchive;

  World() {
    LoaderFixtureOptions o;
    o.loader_jar = game_jar;
    o.processor_jar = read_text(bin_dir() / "tests/loader/zarvi-test-processor.jar");
    fx = add_loader_services(srv, o);
    json over = json::object();
    for (const auto& [k, v] : fx.bases) over[k] = v;
    EXPECT_TRUE(endpoints.apply_overrides(over.dump()));
    // The game version is installed: its jar is what the processors patch.
    write_text(paths.version_dir(testing_support::plain("1.20.1")) / "1.20.1.jar", game_jar);
  }

  Result<std::optional<loader::LoaderProfile>> install(Loader l) {
    loader::InstallContext ctx{paths,
                               client,
                               endpoints,
                               testing_support::plain("1.20.1"),
                               "java",
                               [this](std::string_view stage, uint64_t cur, uint64_t total) {
                                 std::lock_guard lk(mu);
                                 events.push_back(std::string(stage) + " " + std::to_string(cur) +
                                                  "/" + std::to_string(total));
                               },
                               limit,
                               unpack_limit,
                               installer_limit};
    return loader::install_loader(ctx, l);
  }
  std::vector<std::string> take_events() {
    std::lock_guard lk(mu);
    return std::exchange(events, {});
  }
  fs::path lib(const std::string& rel) const { return paths.libraries() / rel; }
  // Files under the data root whose name ends in ".part".
  std::vector<std::string> part_files() const { return testing_support::part_files(paths.root()); }
};

inline bool have_java() {
  return std::system("java -version >/dev/null 2>&1") == 0;
}

}  // namespace loader_test
