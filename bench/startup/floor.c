/* The floor for the start-up benchmark: the least a WebKitGTK program does to show a static
 * page in a window of the launcher's size. When the page's DOMContentLoaded arrives through a
 * script message, the monotonic time goes to $ZARVI_READY_FILE, as the launcher does. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html lang=en><head><meta charset=utf-8><title>floor</title>"
    "<style>body{background:#15131c;color:#f3f1f8;font-family:sans-serif}</style></head>"
    "<body><h1>Zarvi Launcher</h1><p>static page</p>"
    "<script>document.addEventListener('DOMContentLoaded',()=>"
    "window.webkit.messageHandlers.ready.postMessage('ready'));</script></body></html>";

static void on_ready(WebKitUserContentManager* ucm, JSCValue* value, gpointer data) {
  (void)ucm;
  (void)value;
  (void)data;
  const char* path = getenv("ZARVI_READY_FILE");
  static int done = 0;
  if (!path || done) return;
  done = 1;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  FILE* f = fopen(path, "w");
  if (f) {
    fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    fclose(f);
  }
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "ready");
  g_signal_connect(ucm, "script-message-received::ready", G_CALLBACK(on_ready), NULL);
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", ucm, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 760);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
