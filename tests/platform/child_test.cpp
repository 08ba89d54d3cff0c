// The environment children get: what the launcher set for its own renderer stays with it.
#include "platform/child.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string child_env() {
  platform::SpawnSpec spec;
  spec.program = "env";
  auto run = platform::run_captured(spec);
  EXPECT_TRUE(run.ok());
  return run ? run->out : std::string();
}

TEST(OwnEnvironment, StaysWithTheLauncherUnlessTheUserSetIt) {
  struct Case {
    const char* name;
    const char* user_value;  // set before the launcher's own value, or nullptr
    const char* seen_here;   // the launcher's value afterwards
    bool child_sees;
  };
  const Case cases[] = {
      {"ZARVI_OWN_UNSET", nullptr, "1", false},
      {"ZARVI_OWN_BY_USER", "4", "4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsetenv(c.name);
    if (c.user_value) setenv(c.name, c.user_value, 1);
    platform::set_own_environment(c.name, "1");
    ASSERT_NE(std::getenv(c.name), nullptr);
    EXPECT_STREQ(std::getenv(c.name), c.seen_here);
    const std::string line = std::string(c.name) + "=" + c.seen_here + "\n";
    EXPECT_EQ(child_env().find(line) != std::string::npos, c.child_sees);
  }
  // Everything else still reaches the child.
  setenv("ZARVI_OWN_OTHER", "x", 1);
  EXPECT_NE(child_env().find("ZARVI_OWN_OTHER=x\n"), std::string::npos);
}

}  // namespace
