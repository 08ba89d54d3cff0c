#pragma once
// The shared state over a fresh data directory, started as the launcher starts it: the set-up of
// the tests that call commands or read the store files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"
#include "support/support.hpp"

namespace testing_support {

// A data directory, "ZarviLauncher" in a fresh temporary directory that is removed at the end,
// and the state started over it.
class StateDir {
 public:
  // The temporary directory around the data directory, for a test's own files beside it.
  const std::filesystem::path& tmp() const { return tmp_.path(); }
  const std::filesystem::path& root() const { return root_; }
  Paths paths() const { return Paths(root_); }

  // Start-up over the data directory, with its outcome.
  Result<AppState> init(Endpoints endpoints = Endpoints::get()) const;
  // Starts the state over the data directory; a state started before is given up first, as when
  // the launcher starts again. Fails with start-up's error text.
  ::testing::AssertionResult start(Endpoints endpoints = Endpoints::get());
  // The started state.
  AppState& state() { return *state_; }
  const AppState& state() const { return *state_; }
  // Gives the started state up.
  void stop() { state_.reset(); }

  // The copies kept beside the store file `name` of contents that did not parse.
  std::vector<std::filesystem::path> corrupt_copies(std::string_view name) const;

 private:
  TempDir tmp_;
  std::filesystem::path root_ = tmp_.path() / "ZarviLauncher";
  std::unique_ptr<AppState> state_;
};

// A test case over a StateDir: the state is started with the default service addresses before
// each case, and given up after it, before the fixture's own members (its servers) go. A fixture
// that needs other addresses starts the state in its own SetUp.
class StateTest : public ::testing::Test, public StateDir {
 protected:
  void SetUp() override { ASSERT_TRUE(start()); }
  void TearDown() override { stop(); }
};

}  // namespace testing_support
