#pragma once
// GLib's, GTK's and WebKit's log messages go into the launcher's log.
namespace webview {
void route_glib_logging();
}
