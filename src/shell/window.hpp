#pragma once
// The main view and the window around it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace shell {

// A view of the launcher's page: on the given context and content manager (which carries the
// bridge), it never leaves the launcher's scheme (other addresses go to the desktop's default
// handler), answers the page's alert and confirm with native dialogs, and, when its window
// closes, counts towards the end of the process.
WebKitWebView* create_main_view(WebKitWebContext* web_context,
                                WebKitUserContentManager* content_manager, bool automation);

// A toplevel window holding `view`, sized and titled from the context, shown and focused. When
// the last such window is destroyed the main loop ends.
GtkWidget* open_window(const ApplicationContext& context, WebKitWebView* view);

}  // namespace shell
