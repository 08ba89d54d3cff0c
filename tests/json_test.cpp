/*
 * Parses AppSettings from a JSON array and checks the first element's field.
 */
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "settings/settings.hpp"

TEST(Json, Smoke) {
  auto s = json::from_str<AppSettings>("[2048, 8192]");
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(s->default_min_ram_mb, 2048u);
}
