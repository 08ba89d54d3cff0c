#include "shell/window.hpp"

#include <string>
#include <string_view>

#include "core/logging.hpp"
#include "platform/opener.hpp"

namespace shell {
namespace {

int g_open_windows = 0;

bool is_own_address(std::string_view uri) {
  std::string prefix = std::string(kScheme) + ":";
  return uri.substr(0, prefix.size()) == prefix || uri == "about:blank";
}

void open_outside(std::string_view uri) {
  if (!platform::opener_allows(uri)) return;
  auto opened = platform::open_url(uri);
  if (!opened) logging::logger("zarvi_launcher_lib::shell")->warn("{}", opened.error().text());
}

// The main view shows only our own page: navigations elsewhere are refused, and the addresses
// of followed links and new-window requests are handed to the desktop instead.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* raw = webkit_uri_request_get_uri(request);
  std::string uri = raw ? raw : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    if (is_own_address(uri)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
      open_outside(uri);
    return TRUE;
  }
  // A new window: the launcher has one, so the address goes to the desktop.
  webkit_policy_decision_ignore(decision);
  open_outside(uri);
  return TRUE;
}

// A view that WebKit asks for (a new-window request that slipped past the policy): none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri) open_outside(uri);
  return nullptr;
}

struct PendingConfirm {
  WebKitScriptDialog* dialog;
};

void on_confirm_response(GtkDialog* widget, gint response, gpointer data) {
  auto* pending = static_cast<PendingConfirm*>(data);
  webkit_script_dialog_confirm_set_confirmed(pending->dialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(pending->dialog);
  webkit_script_dialog_unref(pending->dialog);
  delete pending;
  gtk_widget_destroy(GTK_WIDGET(widget));
}

// alert: a native message dialog; the page goes on at once. confirm: a modal question whose
// answer the page waits for. Other dialogs, and questions in a view that a WebDriver session
// drives, keep WebKit's own handling.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  auto kind = webkit_script_dialog_get_dialog_type(dialog);
  if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const char* text = webkit_script_dialog_get_message(dialog);
  if (kind == WEBKIT_SCRIPT_DIALOG_ALERT) {
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                               GTK_BUTTONS_OK, "%s", text ? text : "");
    gtk_window_set_title(GTK_WINDOW(box), "Zarvi Launcher");
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
    return TRUE;  // not kept: the page's alert() returns now
  }
  // A WebDriver session answers questions itself (accept/dismiss alert).
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text ? text : "");
  gtk_window_set_title(GTK_WINDOW(box), "Zarvi Launcher");
  gtk_dialog_add_buttons(GTK_DIALOG(box), "Abbrechen", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  auto* pending = new PendingConfirm{webkit_script_dialog_ref(dialog)};
  g_signal_connect(box, "response", G_CALLBACK(on_confirm_response), pending);
  gtk_widget_show(box);
  return TRUE;
}

// The compositor redraws only the part of the window that changed in a frame. Without a GPU every
// frame is drawn by the processor, and a whole-window frame for one small pulsing dot costs about
// as much as one for the whole page.
void draw_only_damage(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) ==
        "UseDamagingInformationForCompositing") {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
  webkit_feature_list_unref(features);
}

void on_window_destroyed(GtkWidget*, gpointer) {
  if (--g_open_windows == 0) gtk_main_quit();
}

}  // namespace

WebKitWebView* create_main_view(WebKitWebContext* web_context,
                                WebKitUserContentManager* content_manager, bool automation) {
  // The settings go in with the view: the compositor reads its options when it is made.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  draw_only_damage(settings);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content_manager,
      "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  return view;
}

GtkWidget* open_window(const ApplicationContext& context, WebKitWebView* view) {
  const WindowConfig& cfg = context.main_window;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  std::string title(cfg.title);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), cfg.width, cfg.height);
  GdkGeometry hints{};
  hints.min_width = cfg.min_width;
  hints.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);

  GdkPixbuf* icon = gdk_pixbuf_new_from_data(context.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                             context.icon_size, context.icon_size,
                                             context.icon_size * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  g_object_unref(icon);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  ++g_open_windows;
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  // The page may close its own view (window.close(), or a WebDriver session ending).
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return window;
}

}  // namespace shell
