#pragma once
// What commands marked "app" receive besides AppState: the means to push events to the page and
// to open the application's own windows. The window layer implements it; tests record.
#include <string>
#include <string_view>

#include "core/json.hpp"

class Emitter {
 public:
  virtual ~Emitter() = default;
  // Delivers the event to the main window; a failure is ignored by every emitter.
  virtual void emit(std::string_view event, const json::Out& payload) = 0;
};

class AppHandle : public Emitter {
 public:
  ~AppHandle() override = default;
};
