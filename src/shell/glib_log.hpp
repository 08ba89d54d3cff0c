#pragma once
// GLib's, GTK's and WebKit's log messages go into the launcher's log.
namespace shell {
void route_glib_logging();
}
