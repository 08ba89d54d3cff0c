// The log filter: directives from ZARVI_LOG, or the built-in filter when it is unset or invalid.
#include <gtest/gtest.h>

#include "core/logging.hpp"
#include "support/support.hpp"

namespace {

using spdlog::level::level_enum;
namespace level = spdlog::level;

// The longest matching target decides, and a target matches only whole parts between "::". So
// zarvi_launcher_lib covers zarvi_launcher_lib::auth but not zarvi_launcher_library, which gets
// the general level. Without a general level, unmatched targets get err.
TEST(LogFilter, ParsesDirectives) {
  struct Row {
    const char* text;
    std::vector<std::pair<const char*, level_enum>> levels;  // target → level
  };
  const Row rows[] = {
      {"warn", {{"zarvi_launcher_lib", level::warn}, {"reqwest", level::warn}}},
      {"WARN", {{"anything", level::warn}}},
      {"info,zarvi_launcher_lib=debug",
       {{"zarvi_launcher_lib", level::debug},
        {"zarvi_launcher_lib::auth", level::debug},
        {"zarvi_launcher_library", level::info},
        {"webkit", level::info}}},
      {" error , zarvi_launcher_lib = trace ,",
       {{"x", level::err}, {"zarvi_launcher_lib", level::trace}}},
      {"off", {{"x", level::off}}},
      // A bare target enables everything from it.
      {"hyper", {{"hyper", level::trace}, {"x", level::err}}},
      {"a=warn,a::b=trace", {{"a", level::warn}, {"a::b::c", level::trace}, {"b", level::err}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    auto f = logging::Filter::parse(r.text);
    ASSERT_TRUE(f.has_value());
    for (const auto& [target, want] : r.levels) EXPECT_EQ(f->level_for(target), want) << target;
  }
  // One bad directive refuses the whole text, even after a valid one. An empty piece is ignored
  // beside others, but a text with nothing else is refused.
  for (const char* bad : {"", ",", "lo ud", "zarvi_launcher_lib=loud", "=debug", "a b=info",
                          "info,zarvi_launcher_lib=debug=x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(logging::Filter::parse(bad).has_value());
  }
}

TEST(LogFilter, InvalidVariableFallsBackToTheBuiltInFilterOnce) {
  // The variable must be set before init, which reads it.
  testing_support::ScopedEnv env(logging::kFilterVariable, "not a filter!");
  // This must be the first init in the process, since only the first call succeeds; another test
  // calling it earlier would break this one.
  ASSERT_TRUE(logging::init());
  EXPECT_EQ(logging::filter().level_for("zarvi_launcher_lib"), level::debug);
  EXPECT_EQ(logging::filter().level_for("webkit"), level::info);
  // A second installation is refused.
  EXPECT_FALSE(logging::init());
}

}  // namespace
