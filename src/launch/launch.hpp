#pragma once
// Taking a stored instance to a running game, in named steps over one input record.
#include <memory>
#include <optional>
#include <string>

#include "auth/store.hpp"
#include "config/endpoints.hpp"
#include "instance/instance.hpp"
#include "launch/join_server.hpp"
#include "launch/running_games.hpp"
#include "loader/profile.hpp"
#include "paths/paths.hpp"
#include "platform/app_handle.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"
#include "settings/settings.hpp"

namespace launch {

// What a launch reads and where it reports: install:progress, game:log and game:exit go to
// `app` with the instance id.
struct LaunchInput {
  const Paths& paths;
  http::Client& client;
  const Endpoints& endpoints;
  platform::FairMutex<InstanceStore>& instances;
  platform::FairMutex<auth::AccountStore>& accounts;
  platform::FairMutex<AppSettings>& settings;
  platform::Shared<RunningGames> running_games;
  std::shared_ptr<AppHandle> app;
  std::string instance_id;
  std::optional<JoinServer> server;  // a direct join
};

// The launch, step by step: the join target; the reservation; the instance; the active account
// with usable tokens; the game version; the cosmetics removal; Java; the loader profile; the game
// directory; the collector settings; the command line; the start with the registration; the
// launch time; the output readers; the exit watcher. The first failure before the start ends it
// (the reservation is given up), and so does a Stop that comes before the start: the launch then
// answers "launch cancelled" after the step under way, and its game never starts. Once the game
// runs it is registered and watched whatever happens; a failure to store the launch time is
// returned after that.
Status launch_instance(const LaunchInput& in);

// A direct join always goes to the community server; the page's host only has to be harmless.
// The port is the status answer's only when that answer names the community host.
Result<std::optional<JoinServer>> join_target(const std::optional<JoinServer>& server,
                                              const Endpoints& endpoints);

// The loader step: what the instance's loader adds to the launch (none for vanilla), installed
// once per game version and loader; the installer's processors run with the launch's `java`.
Result<std::optional<loader::LoaderProfile>> loader_profile(const LaunchInput& in,
                                                            const Instance& instance,
                                                            const std::filesystem::path& java);

}  // namespace launch
