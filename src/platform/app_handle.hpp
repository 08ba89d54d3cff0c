#pragma once
// What commands marked "app" receive besides AppState: the means to push events to the page and
// to open the application's own windows. The window layer implements it; tests record.
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

class Emitter {
 public:
  virtual ~Emitter() = default;
  // Delivers the event to the main window; a failure is ignored by every emitter.
  virtual void emit(std::string_view event, const json::Out& payload) = 0;
};

class AppHandle : public Emitter {
 public:
  ~AppHandle() override = default;

  // Sees every navigation of the sign-in window before it happens, with the full address, on the
  // window's thread. Returning true stops the navigation. It must not block.
  using NavigationFilter = std::function<bool(const std::string& url)>;

  // Opens the sign-in window "auth-popup" on `url`, after asking an older one to close, and
  // returns once the new window exists. Callable from any thread. The default has no windows.
  virtual Status open_auth_popup(const std::string& /*url*/, NavigationFilter /*on_navigation*/) {
    return LauncherError::other("no window to open the sign-in window from");
  }
  // Asks the sign-in window to close if one is open; does not wait. Callable from any thread.
  virtual void close_auth_popup() {}
};
