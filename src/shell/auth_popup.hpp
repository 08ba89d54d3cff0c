#pragma once
// The sign-in window "auth-popup": Microsoft's sign-in pages in a window of their own, with their
// own ephemeral web context and no command bridge. Its navigation filter sees every navigation,
// script-driven or a server redirect, before it happens.
#include <string>

#include "core/result.hpp"
#include "platform/app_handle.hpp"

namespace shell {

// On the GTK main thread: asks an open sign-in window to close, then builds a new one on `url`
// (title "Microsoft Anmelden", 500 x 720, resizable, centred).
Status open_auth_popup(const std::string& url, AppHandle::NavigationFilter on_navigation);
// On the GTK main thread: closes the sign-in window if one is open.
void close_auth_popup();
// On the GTK main thread: whether a sign-in window is open.
bool auth_popup_is_open();

// From any thread: runs open_auth_popup on the main thread and waits for its result. An
// AppHandle of the window layer implements open_auth_popup with this.
Status open_auth_popup_on_main(const std::string& url, AppHandle::NavigationFilter on_navigation);
// From any thread: queues the close on the main thread and returns at once.
void close_auth_popup_on_main();

}  // namespace shell
