#include "shell/app.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "core/logging.hpp"
#include "platform/child.hpp"
#include "shell/bridge.hpp"
#include "shell/context.hpp"
#include "shell/glib_log.hpp"
#include "shell/scheme.hpp"
#include "shell/window.hpp"

namespace shell {
namespace {

[[noreturn]] void panic(const std::string& message) {
  std::fprintf(stderr, "thread 'main' panicked: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

[[noreturn]] void exit_process(int code) {
  std::fflush(nullptr);
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
  // Worker threads may still be running commands: end without running static destructors.
  std::_Exit(code);
}

constexpr size_t kContextStack = 8 * 1024 * 1024;

void* build_context_thread(void* out) {
  try {
    *static_cast<ApplicationContext*>(out) = build_application_context();
  } catch (...) {
    std::fprintf(stderr, "the generated application context panicked during creation\n");
    std::fflush(stderr);
    std::_Exit(101);
  }
  return nullptr;
}

// The context is built on a named thread of its own with an 8 MiB stack, and joined.
ApplicationContext context_on_own_thread() {
  ApplicationContext context{};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
      pthread_create(&thread, &attr, build_context_thread, &context) != 0)
    panic("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  return context;
}

struct App {
  const ApplicationContext* context;
  Bridge* bridge;
  WebKitWebContext* web_context;
  WebKitUserContentManager* content_manager;
};

std::string page_address(const ApplicationContext& context) {
  return std::string(kOrigin) + std::string(context.main_window.start_page);
}

// A WebDriver session asks for a view: it becomes the main view, in a window of its own.
GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitWebView* view = create_main_view(app->web_context, app->content_manager, true);
  app->bridge->set_main_view(view);
  open_window(*app->context, view);
  return GTK_WIDGET(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  std::string name(app->context->package_name);
  webkit_application_info_set_name(info, name.c_str());
  webkit_application_info_set_version(info, 0, 9, 6);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

}  // namespace

// Without a GPU, Mesa's software rasteriser draws the window's frames with one thread per
// processor. For these frames, mostly small ones, the hand-offs between the threads cost several
// times the drawing: a pulsing dot on a glass panel takes 1.3 cores with fifteen threads and 0.35
// with one. The window then never takes more than about one core from a game running beside it.
// A GPU driver does not read the variable, and a value the user set stays.
void prepare_renderer_environment() {
  platform::set_own_environment("LP_NUM_THREADS", "1");
}

void show_startup_message(const std::string& message, int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void run_app(const AppState& state, int argc, char** argv) {
  const bool automation = has_flag(argc, argv, "--automation");

  static ApplicationContext context = context_on_own_thread();

  route_glib_logging();
  g_set_prgname(std::string(context.package_name).c_str());
  g_set_application_name(std::string(context.product_name).c_str());
  if (!gtk_init_check(&argc, &argv))
    panic("error while running the application: cannot open the display");

  BridgeOptions options;
  const char* hooks = std::getenv("ZARVI_TEST_HOOKS");
  options.test_hooks = automation && hooks && std::strcmp(hooks, "1") == 0;
  if (const char* ready = std::getenv("ZARVI_READY_FILE")) options.ready_file = ready;
  static Bridge bridge(state, options);

  WebKitWebContext* web_context = webkit_web_context_get_default();
  register_asset_scheme(web_context, context.assets);
  WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
  bridge.attach(content_manager);

  static App app{&context, &bridge, web_context, content_manager};
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), &app);
  } else {
    WebKitWebView* view = create_main_view(web_context, content_manager, false);
    bridge.set_main_view(view);
    // The page's web process starts while the window is being shown.
    webkit_web_view_load_uri(view, page_address(context).c_str());
    open_window(context, view);
  }

  gtk_main();
  exit_process(0);
}

}  // namespace shell
