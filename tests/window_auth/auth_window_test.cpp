// The sign-in window for real: GTK and WebKit under Xvfb, a loopback authorize page that sends
// the window to the desktop redirect (by a server 302 or by a script), and the fake services.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "auth/code_sign_in.hpp"
#include "shell/auth_popup.hpp"
#include "support/auth_fakes.hpp"
#include "support/state_fixture.hpp"

using namespace testing_support;

namespace {

const std::string kAuthorizePath = std::string(kLive) + "/oauth20_authorize.srf";
const std::string kDesktopPath = std::string(kLive) + "/oauth20_desktop.srf";
const std::string kProbePath = std::string(kLive) + "/probe";

// The window layer as the launcher has it: the sign-in window on the GTK main thread.
class WindowApp : public RecordingApp {
 public:
  Status open_auth_popup(const std::string& url, NavigationFilter filter) override {
    return shell::open_auth_popup_on_main(url, std::move(filter));
  }
  void close_auth_popup() override { shell::close_auth_popup_on_main(); }
};

// Runs the GTK main loop until `cond` holds or the deadline passes.
bool pump_until(const std::function<bool()>& cond,
                std::chrono::seconds timeout = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The loop iteration below may block until something happens. This 10 ms timer wakes it
  // regularly, so a condition set by another thread, or the deadline, is noticed even when GTK is
  // idle.
  guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // Checked before the first iteration, so a condition that already holds returns without running
  // the loop.
  bool ok = cond();
  while (!ok && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    ok = cond();
  }
  // The callback always asks to continue, so the timer would keep firing after this function
  // unless it is removed here.
  g_source_remove(tick);
  return ok;
}

// Finds the window by its title and returns null if there is none. With several matches the last
// one in the list wins, so this cannot prove that only one exists.
GtkWindow* popup_window() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
    if (title && std::string(title) == "Microsoft Anmelden") found = GTK_WINDOW(l->data);
  }
  // Frees only the list cells; the windows still belong to GTK.
  g_list_free(all);
  return found;
}

struct Env {
  MsFakes f;
  StateDir dir;
  std::shared_ptr<WindowApp> app = std::make_shared<WindowApp>();

  Env() { EXPECT_TRUE(dir.start(f.endpoints)); }
  std::string redirect() const { return f.endpoints.ms_login + "/oauth20_desktop.srf"; }

  // Answers the authorize page with a 302 to the redirect, keeping the state (or replacing it).
  void authorize_by_302(const std::string& code, std::optional<std::string> state = {}) {
    std::string target = redirect();
    // Captures by value because the handler runs after this function has returned. Here state is
    // the optional parameter, which hides the AppState member of the same name.
    f.srv.add_handler(kAuthorizePath, [=](const RecordedRequest& r) {
      // Without a replacement, the state is read back from the query of the authorize request, so
      // the redirect carries the value the sign-in started with.
      std::string s = state.value_or(auth::parse_redirect(r.target).state.value_or(""));
      return FixtureReply(302, "", "text/html",
                          {{"Location", target + "?code=" + code + "&state=" + s}});
    });
  }
  // Answers with a page whose script looks for a bridge and then navigates to the redirect.
  void authorize_by_script(const std::string& code) {
    // Gives the probe an answer. The script navigates in finally, so the probe is over before the
    // redirect starts, and a failed fetch would not stop the sign-in.
    f.srv.add_file(kProbePath, "");
    f.srv.add_file(
        kAuthorizePath,
        "<!doctype html><html><body><p>Anmelden</p><script>\n"
        "const p = new URLSearchParams(location.search);\n"
        "const bridge = typeof window.webkit === 'object' && !!window.webkit.messageHandlers;\n"
        "fetch('/live/probe?bridge=' + bridge).finally(() => {\n"
        "  location.href = '" +
            redirect() + "?code=" + code +
            "&state=' + encodeURIComponent(p.get('state'));\n"
            "});\n"
            "</script></body></html>",
        "text/html");
  }

  // auth_open_window through the dispatcher, with the loop running while the command waits.
  void open() {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::pair<bool, std::string>>();
    commands::Call c{"auth_open_window", "{}", [answered, result](bool ok, std::string text) {
                       *result = {ok, std::move(text)};
                       answered->store(true);
                     }};
    ASSERT_TRUE(commands::dispatch_command(std::move(c), dir.state(), app));
    ASSERT_TRUE(pump_until([&] { return answered->load(); }));
    ASSERT_TRUE(result->first) << result->second;
    EXPECT_EQ(result->second, "null");
    EXPECT_TRUE(shell::auth_popup_is_open());
  }
  size_t outcomes() const {
    return app->events_named("auth:success").size() + app->events_named("auth:error").size();
  }
  void wait_for_outcome_and_close() {
    EXPECT_TRUE(pump_until([&] { return outcomes() >= 1 && !shell::auth_popup_is_open(); }));
  }
};

void expect_signed_in(Env& e, const std::string& code) {
  auto events = e.app->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "auth:success") << events[0].payload;
  auto acc = nlohmann::json::parse(events[0].payload);
  EXPECT_EQ(acc["uuid"], "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(acc["mc_access_token"], "");
  EXPECT_EQ(acc["ms_refresh_token"], "");

  auto tokens = e.f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(form_fields(tokens[0].body).at(2), (std::pair<std::string, std::string>{"code", code}));
  EXPECT_EQ(e.f.srv.count(kDesktopPath), 0u);  // the redirect page itself never loads

  const auto file = e.dir.root() / "accounts.json";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto stored = nlohmann::json::parse(read_text(file));
  EXPECT_EQ(stored["active_uuid"], "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(stored["accounts"][0]["ms_refresh_token"], "ms-refresh-2");
}

}  // namespace

TEST(AuthWindow, ServerRedirectSignsIn) {
  Env e;
  e.authorize_by_302("CODE-302");
  e.open();
  // Looked up before waiting for the outcome, because the window is gone once sign-in ends.
  GtkWindow* w = popup_window();
  ASSERT_NE(w, nullptr);
  gint width = 0, height = 0;
  gtk_window_get_default_size(w, &width, &height);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 720);
  EXPECT_TRUE(gtk_window_get_resizable(w));
  e.wait_for_outcome_and_close();
  expect_signed_in(e, "CODE-302");
  EXPECT_EQ(popup_window(), nullptr);
}

TEST(AuthWindow, ScriptRedirectSignsInAndThePageHasNoBridge) {
  Env e;
  e.authorize_by_script("CODE-JS");
  e.open();
  e.wait_for_outcome_and_close();
  expect_signed_in(e, "CODE-JS");
  auto probes = e.f.requests_to(kProbePath);
  ASSERT_EQ(probes.size(), 1u);
  // The page script adds its finding to the query, so the recorded request shows what the page
  // itself could see.
  EXPECT_EQ(probes[0].target, kProbePath + "?bridge=false");
}

TEST(AuthWindow, WrongStateIsRefused) {
  Env e;
  e.authorize_by_302("CODE", "forged");
  e.open();
  e.wait_for_outcome_and_close();
  auto events = e.app->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "auth:error");
  EXPECT_EQ(events[0].payload, R"("invalid state in redirect")");
  EXPECT_EQ(e.f.srv.count(kTokenPath), 0u);
  EXPECT_FALSE(std::filesystem::exists(e.dir.root() / "accounts.json"));
}

TEST(AuthWindow, ClosingByHandEmitsNothing) {
  Env e;
  e.f.srv.add_file(kAuthorizePath, "<html><body>Anmelden</body></html>", "text/html");
  e.open();
  ASSERT_TRUE(pump_until([&] { return e.f.srv.count(kAuthorizePath) == 1; }));
  gtk_window_close(popup_window());
  EXPECT_TRUE(pump_until([] { return !shell::auth_popup_is_open(); }));
  EXPECT_TRUE(e.app->events().empty());
  EXPECT_TRUE(e.dir.state().pending_verifier->lock()->has_value());

  // A later click starts over normally.
  e.authorize_by_302("AGAIN");
  e.open();
  e.wait_for_outcome_and_close();
  expect_signed_in(e, "AGAIN");
}

TEST(AuthWindow, SecondClickReplacesTheWindow) {
  Env e;
  e.f.srv.add_file(kAuthorizePath, "<html><body>Anmelden</body></html>", "text/html");
  e.open();
  e.open();
  int popups = 0;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
    if (title && std::string(title) == "Microsoft Anmelden") ++popups;
  }
  g_list_free(all);
  EXPECT_EQ(popups, 1);
  gtk_window_close(popup_window());
  EXPECT_TRUE(pump_until([] { return !shell::auth_popup_is_open(); }));
  EXPECT_TRUE(e.app->events().empty());
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Unlike gtk_init, this returns false when no display can be opened, so the run ends with a
  // message and exit code 1 before any test starts.
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
