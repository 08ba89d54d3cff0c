// The sign-in window's flow without a real window: the redirect's query, then auth_open_window
// through the dispatcher and the navigations the window would report, against loopback fakes.
#include "auth/code_sign_in.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "support/auth_fakes.hpp"
#include "support/state_fixture.hpp"

using namespace testing_support;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Stands in for the window layer: keeps the filter of the last opened sign-in window.
class PopupRecorder : public RecordingApp {
 public:
  Status open_auth_popup(const std::string& url, NavigationFilter filter) override {
    std::lock_guard lk(mu_);
    url_ = url;
    filter_ = std::move(filter);
    ++opened_;
    return {};
  }
  void close_auth_popup() override { ++closed_; }

  std::string url() {
    std::lock_guard lk(mu_);
    return url_;
  }
  bool navigate(const std::string& to) {
    // The filter is copied under the lock and called after its release, so it may call back into
    // this recorder, even into open_auth_popup, without deadlocking on mu_. A window must have
    // been opened first.
    NavigationFilter f;
    {
      std::lock_guard lk(mu_);
      f = filter_;
    }
    return f(to);
  }
  // The authorize address carries its state as a query parameter just as the redirect does, so the
  // same parser reads it back.
  std::string state() { return auth::parse_redirect(url()).state.value_or(""); }
  // The filter holds the command's context, which holds this recorder: drop it at the end.
  void forget() {
    std::lock_guard lk(mu_);
    filter_ = nullptr;
  }

  // Atomic because close_auth_popup counts without taking mu_.
  std::atomic<int> opened_{0}, closed_{0};

 private:
  std::mutex mu_;
  std::string url_;
  NavigationFilter filter_;
};

// The order of the members matters: the fakes must exist before the state directory is started on
// their endpoints, and since members are destroyed in reverse, the fakes outlive the directory and
// the recorder.
struct Env {
  MsFakes f;
  StateDir dir;
  std::shared_ptr<PopupRecorder> app = std::make_shared<PopupRecorder>();

  Env() { EXPECT_TRUE(dir.start(f.endpoints)); }
  ~Env() { app->forget(); }
  std::string redirect() const { return f.endpoints.ms_login + "/oauth20_desktop.srf"; }
  // A failed ASSERT returns from this helper only, so the calling test runs on after it.
  void open() {
    auto r = call(dir.state(), "auth_open_window", "{}", app);
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
  }
  // Waits for the one outcome event of a redirect.
  Event outcome(size_t n = 1) {
    // Successes and errors are counted together, so a redirect that ends the wrong way is seen at
    // once and not after a timeout. `n` is the total since the Env was made: a test's second
    // redirect passes 2.
    EXPECT_TRUE(wait_until([&] {
      return app->events_named("auth:success").size() + app->events_named("auth:error").size() >= n;
    }));
    // Returns the newest event of whatever name. After a timeout without events the empty Event
    // makes the caller's checks fail, where back() on an empty vector would be undefined.
    auto all = app->events();
    return all.empty() ? Event{} : all.back();
  }
};

}  // namespace

TEST(CodeSignIn, RedirectRedeemsTheCodeStoresTheAccountAndEmitsOnce) {
  Env e;
  e.open();
  const std::string url = e.app->url();
  // rfind with position 0 can match only at the very start, so a result of 0 means that the
  // address begins with this text.
  EXPECT_EQ(url.rfind(e.f.endpoints.ms_login + "/oauth20_authorize.srf?client_id=00000000402b5328"
                                               "&response_type=code&redirect_uri=",
                      0),
            0u);
  EXPECT_EQ(e.app->state().size(), 32u);

  // Microsoft's own pages and short addresses load normally.
  EXPECT_FALSE(e.app->navigate(url));
  EXPECT_FALSE(e.app->navigate(e.f.endpoints.ms_login + "/ppsecure/post.srf?x=1"));
  // One letter short of the redirect's path, so the filter must leave it to the window.
  EXPECT_FALSE(e.app->navigate(e.f.endpoints.ms_login + "/oauth20_desktop.sr"));
  EXPECT_TRUE(e.f.srv.requests().empty());

  // `%2B` stands for a plus sign. The code must reach the token endpoint as "M.R3_BAY.c+d", which
  // fails if it is decoded twice or sent on unencoded. The extra `lc` is ignored.
  EXPECT_TRUE(
      e.app->navigate(e.redirect() + "?code=M.R3_BAY.c%2Bd&state=" + e.app->state() + "&lc=1033"));
  Event ev = e.outcome();
  ASSERT_EQ(ev.name, "auth:success") << ev.payload;
  // The expiry follows the real clock, so it is copied from the payload under test; everything
  // else is compared as exact text, key order included. Both token fields are empty in the event,
  // while the refresh token does go into accounts.json.
  EXPECT_EQ(ev.payload, R"({"uuid":"01234567-89ab-cdef-0123-456789abcdef","username":"Steve",)"
                        R"("mc_access_token":"","mc_expires_at":")" +
                            nlohmann::json::parse(ev.payload)["mc_expires_at"].get<std::string>() +
                            R"(","ms_refresh_token":""})");
  EXPECT_EQ(e.app->events().size(), 1u);
  EXPECT_GE(e.app->closed_.load(), 1);

  auto tokens = e.f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 1u);
  // Index 2 because the code grant sends client_id and scope first.
  EXPECT_EQ(form_fields(tokens[0].body).at(2),
            (std::pair<std::string, std::string>{"code", "M.R3_BAY.c+d"}));
  auto file = nlohmann::json::parse(read_text(e.dir.root() / "accounts.json"));
  EXPECT_EQ(file["active_uuid"], "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(file["accounts"][0]["ms_refresh_token"], "ms-refresh-2");

  // A second redirect finds nothing pending.
  EXPECT_TRUE(e.app->navigate(e.redirect() + "?code=again&state=" + e.app->state()));
  // The first redirect used up the pending verifier, so the right state no longer helps. The
  // failure comes before the token endpoint, whose count stays at 1.
  ev = e.outcome(2);
  EXPECT_EQ(ev.name, "auth:error");
  EXPECT_EQ(ev.payload, R"("missing pkce verifier")");
  EXPECT_EQ(e.f.srv.count(kTokenPath), 1u);
}

TEST(CodeSignIn, RedirectsThatDoNotSignIn) {
  struct Case {
    const char* name;
    // Appended directly to the redirect address. "/more?state={S}" therefore lengthens the path,
    // and the filter still takes it, since it goes by the beginning of the address.
    std::string query;  // {S} is the right state
    std::string error;
    bool token_request;
  } cases[] = {
      {"wrong state", "?code=C&state=0123", "invalid state in redirect", false},
      {"no state", "?code=C", "invalid state in redirect", false},
      {"error first", "?error=access_denied&error_description=The+user+declined&state={S}",
       "access_denied", false},
      {"description first", "?error_description=The+user+declined&error=access_denied&state={S}",
       "The user declined", false},
      {"code and error", "?code=C&error=server_error&state={S}", "server_error", false},
      {"no code", "?state={S}", "no code in redirect", false},
      {"no query", "", "invalid state in redirect", false},
      {"longer path", "/more?state={S}", "no code in redirect", false},
      {"empty code refused", "?code=&state={S}",
       "http: HTTP status client error (400 Bad Request) for url (", true},
  };
  for (auto& c : cases) {
    Env e;
    // Lets the one case that gets as far as redeeming its code end in an error too. An empty code
    // counts as present and is sent; a missing one is refused without a request.
    e.f.srv.set_status(kTokenPath, 400);
    e.open();
    std::string q = c.query;
    if (auto p = q.find("{S}"); p != std::string::npos) q.replace(p, 3, e.app->state());
    EXPECT_TRUE(e.app->navigate(e.redirect() + q)) << c.name;
    Event ev = e.outcome();
    EXPECT_EQ(ev.name, "auth:error") << c.name;
    auto text = nlohmann::json::parse(ev.payload).get<std::string>();
    // Compared as a prefix, because the refused request's message goes on with the address.
    EXPECT_EQ(text.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_EQ(e.f.srv.count(kTokenPath), c.token_request ? 1u : 0u) << c.name;
    EXPECT_EQ(e.app->events().size(), 1u) << c.name;
    // Each of these failures also uses up the pending verifier, a wrong state included, so the
    // user has to open the sign-in window again.
    EXPECT_FALSE(e.dir.state().pending_verifier->lock()->has_value()) << c.name;
  }
}

TEST(CodeSignIn, CancelledSignInAndChainFailure) {
  {
    Env e;
    e.open();
    // Cancelling clears the pending sign-in but not the recorder's filter, so the redirect is
    // still taken and then finds no verifier.
    ASSERT_TRUE(call(e.dir.state(), "auth_cancel").ok);
    EXPECT_TRUE(e.app->navigate(e.redirect() + "?code=C&state=" + e.app->state()));
    EXPECT_EQ(e.outcome().payload, R"("missing pkce verifier")");
  }
  {
    Env e;
    // The profile is the last step of the chain, so this fails after the tokens were obtained;
    // still no account may be written.
    e.f.srv.set_status(kProfilePath, 404);
    e.open();
    EXPECT_TRUE(e.app->navigate(e.redirect() + "?code=C&state=" + e.app->state()));
    EXPECT_EQ(e.outcome().payload, R"("auth: Microsoft account does not own Minecraft")");
    EXPECT_FALSE(std::filesystem::exists(e.dir.root() / "accounts.json"));
  }
  {
    // A second click replaces the pending state: the first window's redirect no longer counts.
    Env e;
    e.open();
    // Has to be read before the second open replaces the recorded address. The old state is then
    // played through the new filter, which refuses it by its value.
    std::string first = e.app->state();
    e.open();
    EXPECT_NE(e.app->state(), first);
    EXPECT_TRUE(e.app->navigate(e.redirect() + "?code=C&state=" + first));
    EXPECT_EQ(e.outcome().payload, R"("invalid state in redirect")");
  }
}

TEST(CodeSignIn, FailedSaveReportsAndKeepsTheAccount) {
  Env e;
  // A directory that is not empty stands where the file belongs, so neither opening it for writing
  // nor renaming a file over it can succeed.
  std::filesystem::create_directories(e.dir.root() / "accounts.json" / "x");
  e.open();
  EXPECT_TRUE(e.app->navigate(e.redirect() + "?code=C&state=" + e.app->state()));
  Event ev = e.outcome();
  EXPECT_EQ(ev.name, "auth:error");
  EXPECT_EQ(ev.payload.rfind("\"io: ", 0), 0u) << ev.payload;
  // The account was added in memory before the save and is not taken back when that fails, so the
  // user stays signed in for this run although an error was reported.
  auto list = nlohmann::json::parse(call(e.dir.state(), "list_accounts").json);
  EXPECT_EQ(list["active_uuid"], "01234567-89ab-cdef-0123-456789abcdef");
}

TEST(CodeSignIn, WithoutAWindowLayerTheCommandFails) {
  Env e;
  auto r = call(e.dir.state(), "auth_open_window", "{}", std::make_shared<RecordingApp>());
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "no window to open the sign-in window from");
  // The verifier is stored before the window is requested, and a failed opening leaves it pending.
  EXPECT_TRUE(e.dir.state().pending_verifier->lock()->has_value());
}

// An absent key gives none, while "code=" and a bare "code" give empty text. error and
// error_description fill the same field, so whichever comes first in the query is reported. In
// "a%2Bb%3D%3D+c#frag" the fragment is dropped, the plus becomes a space and the escapes are
// decoded, which gives "a+b== c".
TEST(Redirect, QueryIsFormDecodedAndFirstPairWins) {
  struct Case {
    std::string url;
    std::optional<std::string> code, error, state;
  } cases[] = {
      {"https://x/oauth20_desktop.srf?code=M.1&state=s1", "M.1", std::nullopt, "s1"},
      {"https://x/oauth20_desktop.srf?error=access_denied&error_description=The+user+said+no",
       std::nullopt, "access_denied", std::nullopt},
      {"https://x/oauth20_desktop.srf?error_description=The+user%20said+no&error=access_denied",
       std::nullopt, "The user said no", std::nullopt},
      {"https://x/oauth20_desktop.srf?code=a&code=b", "a", std::nullopt, std::nullopt},
      {"https://x/oauth20_desktop.srf?code=&state=", "", std::nullopt, ""},
      {"https://x/oauth20_desktop.srf?code=a%2Bb%3D%3D+c#frag", "a+b== c", std::nullopt,
       std::nullopt},
      {"https://x/oauth20_desktop.srf", std::nullopt, std::nullopt, std::nullopt},
      {"https://x/oauth20_desktop.srf?lc=1033&code", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = auth::parse_redirect(c.url);
    EXPECT_EQ(r.code, c.code) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url;
    EXPECT_EQ(r.state, c.state) << c.url;
  }
}
