// The account and sign-in commands through the real dispatcher: list_accounts,
// set_active_account, remove_account and the device-code sign-in.
#include <gtest/gtest.h>

#include "support/auth_fakes.hpp"
#include "support/state_fixture.hpp"

using namespace testing_support;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// The first letters differ because Env builds names from them: kA becomes "name-a", kB "name-b".
const std::string kA = "aaaaaaaa-0000-0000-0000-000000000000";
const std::string kB = "bbbbbbbb-0000-0000-0000-000000000000";
const std::string kSteve = "01234567-89ab-cdef-0123-456789abcdef";

// A launcher state on a temporary folder with fake sign-in services. The accounts are saved to
// disk before the state starts, so commands work on a store that was loaded the normal way.
struct Env {
  MsFakes f;
  StateDir dir;

  // The accounts keep the order given and the last one ends up active. With {kA, kB} that is kB,
  // and with no uuids the saved store is empty and has no active account.
  explicit Env(std::vector<std::string> uuids = {}) {
    auth::AccountStore s;
    for (auto& u : uuids)
      s.upsert({u, "name-" + u.substr(0, 1), "secret-mc", UtcTime{4'000'000'000, 0}, "secret-ms"});
    EXPECT_TRUE(s.save(dir.paths()).ok());
    EXPECT_TRUE(dir.start(f.endpoints));
  }
  // Parses the file anew on each call, so a check through it sees what a command saved and not
  // just what it changed in memory.
  nlohmann::json file() const {
    return nlohmann::json::parse(read_text(dir.root() / "accounts.json"));
  }
  Reply run(const std::string& name, const std::string& args = "{}") {
    return call(dir.state(), name, args);
  }
};

}  // namespace

TEST(AccountCommands, ListShowsStoreOrderWithoutTokens) {
  Env empty;
  auto r = empty.run("list_accounts");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.json, R"({"accounts":[],"active_uuid":null})");

  Env two({kA, kB});
  r = two.run("list_accounts");
  ASSERT_TRUE(r.ok) << r.json;
  // Both token keys stay in the answer with empty values, so the page gets the full record shape.
  // The expiry 4'000'000'000 seconds comes out as 2096-10-02T07:06:40Z.
  EXPECT_EQ(r.json, R"({"accounts":[)"
                    R"({"uuid":")" +
                        kA +
                        R"(","username":"name-a","mc_access_token":"",)"
                        R"("mc_expires_at":"2096-10-02T07:06:40Z","ms_refresh_token":""},)"
                        R"({"uuid":")" +
                        kB +
                        R"(","username":"name-b","mc_access_token":"",)"
                        R"("mc_expires_at":"2096-10-02T07:06:40Z","ms_refresh_token":""}],)"
                        R"("active_uuid":")" +
                        kB + R"("})");
  // Both stored tokens start with "secret", so this one search covers them in any field of the
  // answer.
  EXPECT_EQ(r.json.find("secret"), std::string::npos);
}

TEST(AccountCommands, SetActive) {
  Env e({kA, kB});
  auto r = e.run("set_active_account", R"({"uuid":")" + kA + R"("})");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "null");
  EXPECT_EQ(e.file()["active_uuid"], kA);

  // kA in upper case, an unknown uuid and an empty one get the same refusal: the uuid must match a
  // stored one exactly.
  for (std::string bad : {"AAAAAAAA-0000-0000-0000-000000000000", "nope", ""}) {
    r = e.run("set_active_account", nlohmann::json{{"uuid", bad}}.dump());
    ASSERT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.error(), "no account selected");
  }
  EXPECT_EQ(e.file()["active_uuid"], kA);
  // A missing key is turned down while the arguments are read, with a different message from the
  // one an empty uuid gets.
  EXPECT_EQ(e.run("set_active_account", "{}").error(),
            "invalid args `uuid` for command `set_active_account`: command set_active_account "
            "missing required key uuid");
}

// Each row gives the stored accounts, the one to remove, and the order and active account that
// must remain. As the last uuid stored is active, {kA, kB} starts with kB active.
TEST(AccountCommands, Remove) {
  struct Case {
    std::vector<std::string> stored;
    std::string remove;
    std::vector<std::string> left;
    nlohmann::json active;
  } cases[] = {
      {{kA, kB}, kB, {kA}, kA},  // the active one: the first left becomes active
      {{kA, kB}, kA, {kB}, kB},  // not the active one
      {{kA}, kA, {}, nullptr},   // the last one
      {{kA, kB}, "nope", {kA, kB}, kB},
  };
  for (auto& c : cases) {
    Env e(c.stored);
    auto r = e.run("remove_account", nlohmann::json{{"uuid", c.remove}}.dump());
    // Removing an unknown uuid is no error: the answer is null as for a real removal, and the
    // store stays as it was.
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
    auto file = e.file();
    std::vector<std::string> left;
    for (auto& a : file["accounts"]) left.push_back(a["uuid"]);
    EXPECT_EQ(left, c.left) << c.remove;
    EXPECT_EQ(file["active_uuid"], c.active) << c.remove;
    // The file was checked above; this asks the running state, so memory and disk have to agree on
    // the active account.
    auto list = nlohmann::json::parse(e.run("list_accounts").json);
    EXPECT_EQ(list["active_uuid"], c.active);
  }
}

TEST(DeviceCode, StartPollAndStore) {
  Env e({kA});
  // The extra key "x" is not one of the known fields. It must not upset the parsing, and it is
  // absent from the answer the page gets.
  e.f.srv.add_json(kDevicePath, R"({"device_code":"DEV-1","user_code":"ABCD-EFGH",)"
                                R"("verification_uri":"https://microsoft.com/link",)"
                                R"("expires_in":900,"interval":5,"message":"Go there","x":1})");
  // Polling before any start answers "auth expired" from the state alone, without asking the
  // service.
  EXPECT_EQ(e.run("auth_poll").error(), "auth expired");
  EXPECT_TRUE(e.f.srv.requests().empty());

  auto start = e.run("auth_start");
  ASSERT_TRUE(start.ok) << start.json;
  EXPECT_EQ(start.json, R"({"device_code":"DEV-1","user_code":"ABCD-EFGH",)"
                        R"("verification_uri":"https://microsoft.com/link","expires_in":900,)"
                        R"("interval":5,"message":"Go there"})");
  auto dev = e.f.requests_to(kDevicePath);
  ASSERT_EQ(dev.size(), 1u);
  EXPECT_EQ(dev[0].header("User-Agent"), "ZarviLauncher/0.1");
  EXPECT_EQ(form_fields(dev[0].body),
            (Fields{{"client_id", "00000000402b5328"},
                    {"scope", "service::user.auth.xboxlive.com::MBI_SSL"}}));

  // Not finished yet.
  e.f.srv.add_json(kTokenPath, R"({"error":"authorization_pending","error_description":"wait"})");
  // The service reports "still waiting" as an error with status 400. The poll turns just this case
  // into a successful null, which tells the page to keep polling.
  e.f.srv.set_status(kTokenPath, 400);
  auto pending = e.run("auth_poll");
  ASSERT_TRUE(pending.ok) << pending.json;
  EXPECT_EQ(pending.json, "null");

  // Granted: the chain runs, the account is stored and active, and nothing stays pending.
  e.f.srv.clear_faults(kTokenPath);
  e.f.token("ms-access-2", "ms-refresh-2");
  auto done = e.run("auth_poll");
  ASSERT_TRUE(done.ok) << done.json;
  auto acc = nlohmann::json::parse(done.json);
  EXPECT_EQ(acc["uuid"], kSteve);
  EXPECT_EQ(acc["username"], "Steve");
  // The answer to the page has its tokens blanked, while the file checked below holds the real
  // ones.
  EXPECT_EQ(acc["mc_access_token"], "");
  EXPECT_EQ(acc["ms_refresh_token"], "");
  auto tokens = e.f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 2u);
  // Both polls sent the same DEV-1, so a poll that is still waiting does not use up the pending
  // code.
  for (auto& t : tokens)
    EXPECT_EQ(form_fields(t.body),
              (Fields{{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                      {"client_id", "00000000402b5328"},
                      {"device_code", "DEV-1"}}));
  auto file = e.file();
  // The new account is appended after kA, hence index 1, and takes over as the active one.
  ASSERT_EQ(file["accounts"].size(), 2u);
  EXPECT_EQ(file["accounts"][1]["mc_access_token"], "mc-token-2");
  EXPECT_EQ(file["accounts"][1]["ms_refresh_token"], "ms-refresh-2");
  EXPECT_EQ(file["active_uuid"], kSteve);
  // The grant cleared the pending code, so a further poll is answered locally and the count of
  // token requests stays at two.
  EXPECT_EQ(e.run("auth_poll").error(), "auth expired");
  EXPECT_EQ(e.f.srv.count(kTokenPath), 2u);
}

// Each row is a token reply that ends the poll with an error. Known error codes get their own
// text, other codes are passed on, a reply without an error code is quoted with its status, and a
// 200 must still hold both tokens.
TEST(DeviceCode, PollAnswersThatDoNotGrant) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {400, R"({"error":"authorization_declined"})", "auth declined"},
      {400, R"({"error":"expired_token","error_description":"gone"})", "auth expired"},
      {400, R"({"error":"slow_down"})", "auth: slow_down"},
      {400, "<html>busy</html>", "auth: unexpected 400 Bad Request: <html>busy</html>"},
      {503, "", "auth: unexpected 503 Service Unavailable: "},
      {200, R"({"access_token":"a"})", "json: missing field `refresh_token`"},
  };
  for (auto& c : cases) {
    Env e;
    // The device reply may also be an array, read by position: device code, user code, address,
    // lifetime, interval, message.
    e.f.srv.add_json(kDevicePath, R"(["DEV","U","V",900,5,"M"])");
    ASSERT_TRUE(e.run("auth_start").ok);
    e.f.srv.add_json(kTokenPath, c.body);
    if (c.status != 200) e.f.srv.set_status(kTokenPath, c.status);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the code stays pending
      auto r = e.run("auth_poll");
      ASSERT_FALSE(r.ok) << c.body;
      EXPECT_EQ(r.error(), c.error) << c.body;
    }
    // Two requests for two polls: even a declined or expired answer leaves the code pending, and
    // only a grant, a cancel or a new start changes that in these tests.
    EXPECT_EQ(e.f.srv.count(kTokenPath), 2u);
    // The chain towards the game token must not begin without a usable Microsoft token.
    EXPECT_EQ(e.f.srv.count(kXblPath), 0u);
  }
}

// A start can fail on the shape of the reply as well as on its status: 5.0 is refused because the
// interval has to be an integer, and an object with only a device code lacks required fields.
TEST(DeviceCode, StartFailuresAndCancel) {
  struct Case {
    std::string body;
    int status;
    std::string prefix;
  } cases[] = {
      {R"(["DEV","U","V",900,5.0,"M"])", 200, "http: error decoding response body"},
      {R"({"device_code":"DEV"})", 200, "http: error decoding response body"},
      {"{}", 500, "http: HTTP status server error (500 Internal Server Error)"},
  };
  for (auto& c : cases) {
    Env e;
    e.f.srv.add_json(kDevicePath, c.body);
    if (c.status != 200) e.f.srv.set_status(kDevicePath, c.status);
    auto r = e.run("auth_start");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error().substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(e.run("auth_poll").error(), "auth expired");  // nothing became pending
  }

  Env e;
  e.f.srv.add_json(kDevicePath, R"(["DEV","U","V",900,-5,"M"])");
  auto r = e.run("auth_start");
  ASSERT_TRUE(r.ok);
  // The interval is signed and passed through unchanged, so -5 reaches the page as -5.
  EXPECT_EQ(nlohmann::json::parse(r.json)["interval"], -5);
  *e.dir.state().pending_verifier->lock() = "state";
  // Cancel drops both kinds of pending sign-in, the device code and the verifier set by hand
  // above. Doing it again with nothing pending also answers null.
  EXPECT_EQ(e.run("auth_cancel").json, "null");
  EXPECT_FALSE(e.dir.state().pending_device->lock()->has_value());
  EXPECT_FALSE(e.dir.state().pending_verifier->lock()->has_value());
  EXPECT_EQ(e.run("auth_poll").error(), "auth expired");
  EXPECT_EQ(e.run("auth_cancel").json, "null");
}

TEST(DeviceCode, SecondStartReplacesThePendingCode) {
  Env e;
  e.f.srv.add_json(kDevicePath, R"(["DEV-1","U","V",900,5,"M"])");
  ASSERT_TRUE(e.run("auth_start").ok);
  e.f.srv.add_json(kDevicePath, R"(["DEV-2","U","V",900,5,"M"])");
  ASSERT_TRUE(e.run("auth_start").ok);
  e.f.srv.add_json(kTokenPath, R"({"error":"authorization_pending"})");
  e.f.srv.set_status(kTokenPath, 400);
  ASSERT_TRUE(e.run("auth_poll").ok);
  auto tokens = e.f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 1u);
  // The device code is the third form field, and it has to be the one from the later start.
  EXPECT_EQ(form_fields(tokens[0].body).at(2).second, "DEV-2");
}
