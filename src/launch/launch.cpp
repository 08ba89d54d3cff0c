#include "launch/launch.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/text.hpp"
#include "java/runtime.hpp"
#include "launch/command.hpp"
#include "launch/game_process.hpp"
#include "launch/reservation.hpp"
#include "loader/loader.hpp"
#include "platform/child.hpp"
#include "platform/dirs.hpp"
#include "platform/events.hpp"
#include "platform/runtime.hpp"
#include "versions/install.hpp"

namespace launch {
namespace {

namespace fs = std::filesystem;

// 1. The instance, copied, and its id as the game directory's name.
struct FoundInstance {
  Instance instance;
  safe::PlainName folder;
};
Result<FoundInstance> read_instance(platform::FairMutex<InstanceStore>& instances,
                                    const std::string& instance_id) {
  auto store = instances.lock();
  const Instance* found = store->get(instance_id);
  if (!found) return LauncherError::instance_not_found(instance_id);
  return FoundInstance{*found, TRY(found->folder())};
}

// 2. and 3. The active account with usable tokens (renewed and stored when they have expired).
// The store is locked twice, on purpose: once to copy the active uuid, then once for the whole of
// token_for, a refresh's requests and the write of accounts.json included. Every other command
// that needs the accounts waits until it is done, and a second launch then finds fresh tokens.
Result<auth::ms::Account> active_account(const LaunchInput& in) {
  std::string uuid;
  {
    auto accounts = in.accounts.lock();
    if (!accounts->active_uuid) return LauncherError::no_account();
    uuid = *accounts->active_uuid;
  }
  auto accounts = in.accounts.lock();
  return accounts->token_for(in.paths, uuid, in.endpoints);
}

// 5. The cosmetics jar never reaches a Fabric game.
void remove_cosmetics(const Paths& paths, const safe::PlainName& instance_id) {
  fs::path mods = paths.instance_dir(instance_id) / "mods";
  for (const char* name : {"zarvi-cosmetics.jar", "zarvi-cosmetics.jar.disabled"}) {
    std::error_code ec;
    fs::path p = mods / name;
    if (!fs::exists(p, ec)) continue;  // follows links, as the metadata query does
    // Removed as a file: a directory of that name stays, and any error is ignored.
    (void)platform::blocking([&]() -> Status {
      ::unlink(p.c_str());
      return {};
    });
  }
}

// 9. The collector settings, read now so a change made during the installation applies.
void read_collector_settings(platform::FairMutex<AppSettings>& settings, LaunchSpec& spec) {
  auto s = settings.lock();
  spec.aikar_flags = s->aikar_flags;
  spec.fast_start = s->fast_start;
  spec.gc = s->gc;
}

// 12. The launch time, stored.
Status record_launch_time(const LaunchInput& in, const std::string& instance_id) {
  auto store = in.instances.lock();
  if (Instance* i = store->get_mut(instance_id)) i->last_played = UtcTime::now();
  return store->save(in.paths);
}

// 13. The output readers, one per stream.
void start_output_readers(const LaunchInput& in, const std::string& instance_id,
                          const platform::PipedChild& child, const std::string& secret) {
  auto& rt = platform::Runtime::global();
  rt.spawn_companion([app = in.app, id = instance_id, fd = child.out_fd, secret] {
    read_game_log(app, id, fd, "stdout", secret);
  });
  rt.spawn_companion([app = in.app, id = instance_id, fd = child.err_fd, secret] {
    read_game_log(app, id, fd, "stderr", secret);
  });
}

// 14. The exit watcher of the game that the reservation registered when it started it.
void watch(const LaunchInput& in, const std::string& instance_id,
           std::shared_ptr<GameProcess> game) {
  platform::Runtime::global().spawn_companion(
      [games = in.running_games, id = instance_id, game, app = in.app] {
        watch_game_exit(games, id, game, app);
      });
}

}  // namespace

Result<std::optional<JoinServer>> join_target(const std::optional<JoinServer>& server,
                                              const Endpoints& endpoints) {
  if (!server) return std::optional<JoinServer>{};
  if (!server->host.empty() && server->host.front() == '-')
    return LauncherError::other("invalid server host: " + server->host);
  const std::string& host = endpoints.community_host;
  if (host.empty() || host.front() == '-')
    return LauncherError::other("invalid server host: " + host);
  const uint16_t port =
      text::ascii_lower(server->host) == text::ascii_lower(host) ? server->port : 25565;
  return std::optional<JoinServer>(JoinServer{host, port});
}

// 7. The loader profile, installed once per game version and loader.
Result<std::optional<loader::LoaderProfile>> loader_profile(const LaunchInput& in,
                                                            const Instance& instance,
                                                            const std::filesystem::path& java) {
  // The version step has already refused a game version that is no folder name.
  auto mc = TRY(instance.version_id.require(LauncherError::version_not_found));
  return loader::install_loader({in.paths, in.client, in.endpoints, std::move(mc), java,
                                 events::emit_progress(in.app, instance.id.text())},
                                instance.loader);
}

Status launch_instance(const LaunchInput& in) {
  auto join = TRY(join_target(in.server, in.endpoints));
  Reservation reservation(in.running_games, in.instance_id);
  TRY_VOID(reservation.take());

  // A Stop while the launch prepares ends it after the step under way: its game never starts.
  auto [instance, folder] = TRY(read_instance(in.instances, in.instance_id));
  const std::string& id = instance.id.text();
  auth::ms::Account account = TRY(reservation.unless_stopped(active_account(in)));
  // 4. The game version.
  auto version = TRY(reservation.unless_stopped(versions::install::install_version(
      in.paths, in.client, in.endpoints, instance.version_id, events::emit_progress(in.app, id))));
  if (instance.loader == Loader::Fabric) remove_cosmetics(in.paths, folder);
  // 6. Java.
  auto java = TRY(reservation.unless_stopped(java::ensure_java(in.client, in.paths, version,
                                                               in.endpoints.java_runtime_index,
                                                               events::emit_progress(in.app, id))));
  // 7. The loader profile.
  auto profile = TRY(reservation.unless_stopped(loader_profile(in, instance, java.path)));
  // 8. The game directory.
  fs::path game_dir = in.paths.instance_dir(folder);
  TRY_VOID(platform::create_dirs(game_dir));

  LaunchSpec spec(in.paths, version, account, java.path);
  read_collector_settings(in.settings, spec);
  // 10. The command line.
  spec.game_dir = game_dir;
  spec.java_major = java.major;
  spec.loader_profile = profile ? &*profile : nullptr;
  spec.server = join ? &*join : nullptr;
  spec.min_ram_mb = instance.min_ram_mb;
  spec.max_ram_mb = instance.max_ram_mb;
  spec.client_id = in.endpoints.ms_client_id;
  GameCommand command = build_command(spec);
  // 11. The start, registered at once (unless a Stop came first).
  platform::SpawnSpec spawn{command.program, command.args, command.cwd, false};
  auto child = TRY(reservation.start_game(spawn));
  // From here on the game runs: whatever happens to the store, it is read and watched, and it
  // stays stoppable.
  Status recorded = record_launch_time(in, id);
  start_output_readers(in, id, child, account.mc_access_token);
  watch(in, id, reservation.game());
  return recorded;
}

}  // namespace launch
