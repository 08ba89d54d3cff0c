/*
 * Builds the application's shared state from the data on disk. Directories are ensured first, then
 * accounts, instances and settings are loaded, and the first failure ends the start with its
 * error.
 */
#include "state/app_state.hpp"

#include "config/version.hpp"

Result<AppState> AppState::init() {
  return init_at(Paths::from_env());
}

Result<AppState> AppState::init_at(Paths p, Endpoints endpoints) {
  auto paths = std::make_shared<const Paths>(std::move(p));
  TRY_VOID(paths->ensure_dirs());
  auto accounts = TRY(auth::AccountStore::load(*paths));
  auto instances = TRY(InstanceStore::load(*paths));
  auto settings = TRY(AppSettings::load(*paths));
  // Assembly begins only after every load has succeeded. The members are shared pointers, so
  // copies of the state use the same stores and the same locks.
  AppState s;
  s.paths = paths;
  s.client = std::make_shared<http::Client>(http::ClientOptions{config::kUserAgent});
  s.account_store = std::make_shared<platform::FairMutex<auth::AccountStore>>(std::move(accounts));
  s.instance_store = std::make_shared<platform::FairMutex<InstanceStore>>(std::move(instances));
  s.app_settings = std::make_shared<platform::FairMutex<AppSettings>>(std::move(settings));
  s.running_games = std::make_shared<platform::FairMutex<RunningGames>>();
  // Both pending values start as empty optionals: no sign-in is under way.
  s.pending_device = std::make_shared<platform::FairMutex<std::optional<std::string>>>();
  s.pending_verifier = std::make_shared<platform::FairMutex<std::optional<std::string>>>();
  s.endpoints = std::make_shared<const Endpoints>(std::move(endpoints));
  s.tuning_access = std::make_shared<tuning::AccessGate>(tuning::installed_access_code());
  return s;
}
