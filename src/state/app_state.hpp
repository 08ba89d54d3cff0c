#pragma once
// The one long-lived record that every command and background task shares. Every member is a
// shared handle, so a task may keep a copy beyond the command that started it.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "auth/store.hpp"
#include "config/endpoints.hpp"
#include "instance/instance.hpp"
#include "launch/running_games.hpp"
#include "paths/paths.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"
#include "settings/settings.hpp"
#include "tuning/access.hpp"

struct AppState {
  template <class T>
  using Shared = platform::Shared<T>;
  using RunningGames = launch::RunningGames;

  std::shared_ptr<const Paths> paths;
  std::shared_ptr<http::Client> client;
  Shared<auth::AccountStore> account_store;
  Shared<InstanceStore> instance_store;
  Shared<AppSettings> app_settings;
  Shared<RunningGames> running_games;
  Shared<std::optional<std::string>> pending_device;
  Shared<std::optional<std::string>> pending_verifier;
  // The service addresses this state talks to (Endpoints::get() in the launcher; loopback fakes
  // in tests).
  std::shared_ptr<const Endpoints> endpoints;
  // The lock of the tuning commands, with the installation's access code.
  std::shared_ptr<tuning::AccessGate> tuning_access;

  // Creates the data directory skeleton, reads the three stores and builds the HTTP client.
  static Result<AppState> init();
  // The same over a given data directory (tests).
  static Result<AppState> init_at(Paths paths, Endpoints endpoints = Endpoints::get());
};
