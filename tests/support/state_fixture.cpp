/*
 * Starts an AppState over the fixture's directory, turning a start-up error into a test failure
 * message, and finds the set-aside copies of store files.
 */
#include "support/state_fixture.hpp"

namespace testing_support {

namespace fs = std::filesystem;

Result<AppState> StateDir::init(Endpoints endpoints) const {
  return AppState::init_at(paths(), std::move(endpoints));
}

::testing::AssertionResult StateDir::start(Endpoints endpoints) {
  // The old state goes before the new one opens the same directory; after a failed start none is
  // left, so state() must not be used.
  state_.reset();
  auto started = init(std::move(endpoints));
  if (!started) return ::testing::AssertionFailure() << started.error().text();
  state_ = std::make_unique<AppState>(std::move(started).value());
  return ::testing::AssertionSuccess();
}

std::vector<fs::path> StateDir::corrupt_copies(std::string_view name) const {
  std::vector<fs::path> out;
  const std::string prefix = std::string(name) + ".corrupt-";
  for (const auto& e : fs::directory_iterator(root_))
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
  return out;
}

}  // namespace testing_support
