// The launcher's entry point: logging, the application state, then the window and its event loop.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/logging.hpp"
#include "paths/data_lock.hpp"
#include "state/app_state.hpp"

#ifdef ZARVI_HAS_WEBVIEW
#include "shell/app.hpp"
#endif

namespace {

[[noreturn]] void panic(const std::string& message) {
  std::fprintf(stderr, "thread 'main' panicked: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef ZARVI_HAS_WEBVIEW
  shell::prepare_renderer_environment();
#endif
  signal(SIGPIPE, SIG_IGN);
  if (!logging::init()) panic("Unable to install global subscriber");
  // Two launchers saving the same stores would lose accounts and instances. A lock that cannot be
  // taken ends the start as surely as one that is held: the launcher never runs without it.
  const Paths data = Paths::from_env();
  const paths::DataLock lock = paths::lock_data_dir(data.root());
  using LockState = paths::DataLock::State;
  if (lock.state == LockState::NoDirectory)
    panic("failed to initialize launcher state: " + lock.error->debug());
  if (lock.state != LockState::Held) {
    const std::string message =
        lock.state == LockState::HeldByOther
            ? "Zarvi Launcher is already running with the data directory " + data.root().string()
            : "Zarvi Launcher cannot lock its data directory " + data.root().string() + ": " +
                  lock.error->payload();
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
#ifdef ZARVI_HAS_WEBVIEW
    shell::show_startup_message(message, argc, argv);
#endif
    return 1;
  }
  auto state = AppState::init_at(data);
  if (!state) panic("failed to initialize launcher state: " + state.error().debug());
#ifdef ZARVI_HAS_WEBVIEW
  shell::run_app(*state, argc, argv);  // does not return
#else
  (void)argc;
  (void)argv;
  std::printf("launcher state ready: %s\n", state->paths->root().c_str());
  std::fflush(stdout);
  return 0;
#endif
}
