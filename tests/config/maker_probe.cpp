// The maker's addresses as settings of the build: a maker header written with other values than
// the defaults (by the build's own zarvi_write_maker_header, see config.cmake) makes them the
// endpoints record's defaults, and the other addresses stay as they are.
#include <gtest/gtest.h>

#include "config/endpoints.hpp"

TEST(MakerSettings, ConfiguredValuesAreTheEndpointsDefaults) {
  const Endpoints e;
  EXPECT_EQ(e.pack_host, ZARVI_PROBE_PACK_HOST);
  EXPECT_EQ(e.pack_host_name, ZARVI_PROBE_PACK_HOST_NAME);
  EXPECT_EQ(e.app_id, ZARVI_PROBE_APP_ID);
  EXPECT_EQ(e.website, "https://zarvi.example");
  EXPECT_EQ(e.modrinth_api, "https://api.modrinth.com");
}
