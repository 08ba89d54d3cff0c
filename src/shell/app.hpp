#pragma once
// The window and its event loop: the last steps of the launcher's start-up.
#include <string>

#include "state/app_state.hpp"

namespace shell {

// Builds the application context on a thread of its own (8 MiB stack), opens the window "main"
// showing the embedded page, and runs the GTK main loop on this thread. The process ends when
// the last window closes. With "--automation" among the arguments, a WebDriver session drives
// the launcher instead: its window is opened by the session.
[[noreturn]] void run_app(const AppState& state, int argc, char** argv);

// Settles the environment that the window's renderer reads, before any thread starts.
void prepare_renderer_environment();

// Shows `message` in a dialog of its own and returns when it is closed; nothing without a display.
void show_startup_message(const std::string& message, int argc, char** argv);

}  // namespace shell
