#include "shell/auth_popup.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <future>
#include <memory>

#include "shell/main_thread.hpp"

namespace shell {
namespace {

constexpr const char* kTitle = "Microsoft Anmelden";
constexpr int kWidth = 500;
constexpr int kHeight = 720;

struct Popup {
  GtkWidget* window = nullptr;
  AppHandle::NavigationFilter on_navigation;
};

// The one sign-in window; touched only on the main thread.
Popup* g_popup = nullptr;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* popup = static_cast<Popup*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && popup->on_navigation && popup->on_navigation(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* popup = static_cast<Popup*>(data);
  if (g_popup == popup) g_popup = nullptr;
  delete popup;
}

}  // namespace

Status open_auth_popup(const std::string& url, AppHandle::NavigationFilter on_navigation) {
  close_auth_popup();
  if (!gdk_display_get_default())
    return LauncherError::other("cannot open the sign-in window: no display");

  auto* popup = new Popup;
  popup->on_navigation = std::move(on_navigation);

  // Its own ephemeral context: no cookies or storage shared with the main window, and no
  // script message handler, so its pages cannot reach the command bridge.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);

  popup->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(popup->window);
  gtk_window_set_title(window, kTitle);
  gtk_window_set_default_size(window, kWidth, kHeight);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), popup);
  g_signal_connect(popup->window, "destroy", G_CALLBACK(on_destroy), popup);
  g_popup = popup;

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  gtk_widget_show_all(popup->window);
  return {};
}

void close_auth_popup() {
  if (g_popup) gtk_widget_destroy(g_popup->window);  // the destroy handler forgets it
}

bool auth_popup_is_open() {
  return g_popup != nullptr;
}

Status open_auth_popup_on_main(const std::string& url, AppHandle::NavigationFilter on_navigation) {
  if (g_main_context_is_owner(g_main_context_default()))
    return open_auth_popup(url, std::move(on_navigation));
  auto done = std::make_shared<std::promise<Status>>();
  auto result = done->get_future();
  // Queued, never run here: GTK may only be touched by the thread that runs the loop.
  post_to_main([url, on_navigation = std::move(on_navigation), done]() mutable {
    done->set_value(open_auth_popup(url, std::move(on_navigation)));
  });
  return result.get();
}

void close_auth_popup_on_main() {
  // Always through the loop, so the window never goes away inside one of its own callbacks.
  post_to_main([] { close_auth_popup(); });
}

}  // namespace shell
