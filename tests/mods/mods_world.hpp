#pragma once
// The world of the mod command tests: a fresh data directory with its state, the mods folder of
// instance "i1", and a loopback server for the downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"

namespace mods_test {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::StateTest;

class ModCommands : public StateTest {
 protected:
  fs::path mods() const { return mods::mods_dir(paths(), testing_support::plain("i1")); }
  testing_support::Reply cmd(const char* name, const nlohmann::json& args) {
    return call(state(), name, args.dump());
  }
  testing_support::Reply install(nlohmann::json args) {
    if (!args.contains("instance_id")) args["instance_id"] = "i1";
    return cmd("install_mod", {{"args", args}});
  }
  std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  FixtureServer srv_;
};

}  // namespace mods_test
