// The two self-update commands through the real dispatcher.
#include <gtest/gtest.h>

#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"

namespace {

using testing_support::call;
using testing_support::FixtureServer;
using testing_support::RecordingApp;
using testing_support::StateDir;

TEST(UpdateCommands, CheckAnswersTheInfoAndApplyTakesOnlyTheOfferedAddress) {
  FixtureServer srv;
  srv.add_json("/pack/launcher-version.json",
               R"({"version":"1.0.0","url":"https://dl.zarvi.example/zarvi-launcher"})");
  Endpoints e;
  e.pack_host = srv.url("/pack");
  StateDir dir;
  ASSERT_TRUE(dir.start(e));
  auto app = std::make_shared<RecordingApp>();

  // No check has run yet, so nothing is on offer. Even the address that the server would announce
  // is refused at this point.
  auto r = call(dir.state(), "apply_update", R"({"url":"https://dl.zarvi.example/zarvi-launcher"})",
                app);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "update: the address was not offered by the last update check");

  // This call is what makes the announced address acceptable to a later apply_update. The notes
  // come back as null because the served document has none.
  r = call(dir.state(), "check_update", "{}", app);
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json,
            R"({"current_version":"0.9.6","latest_version":"1.0.0","download_url":)"
            R"("https://dl.zarvi.example/zarvi-launcher","notes":null,"update_available":true})");

  // The host is the same and only the path differs, so the comparison is with the whole address
  // and not with its host.
  r = call(dir.state(), "apply_update", R"({"url":"https://dl.zarvi.example/other"})", app);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "update: the address was not offered by the last update check");
  EXPECT_TRUE(app->events().empty());
}

TEST(UpdateCommands, ApplyStopsAReleaseAnnouncedPastHalfAGibibyte) {
  FixtureServer srv;
  srv.add_file("/dl/huge", std::string(4096, 'h'));
  // Turns the small file into a body that announces a length and does not end, so the test can
  // finish only if the download is cut off by the limit.
  srv.endless_body("/dl/huge", /*with_length=*/true);
  srv.add_json("/pack/launcher-version.json",
               nlohmann::json{{"version", "1.0.0"}, {"url", srv.url("/dl/huge")}}.dump());
  Endpoints e;
  e.pack_host = srv.url("/pack");
  StateDir dir;
  ASSERT_TRUE(dir.start(e));
  auto app = std::make_shared<RecordingApp>();
  // Without this check first, apply_update would stop at the address rule and the size limit would
  // not be reached.
  ASSERT_TRUE(call(dir.state(), "check_update", "{}", app).ok);
  auto r =
      call(dir.state(), "apply_update", nlohmann::json{{"url", srv.url("/dl/huge")}}.dump(), app);
  ASSERT_FALSE(r.ok);
  // 536870912 is 512 * 1024 * 1024, the half gibibyte of the test's name.
  EXPECT_EQ(r.error(), "http: error reading response body for url (" + srv.url("/dl/huge") +
                           "): response body larger than 536870912 bytes");
}

}  // namespace
