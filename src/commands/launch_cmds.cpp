// The play button: launch_instance takes a stored instance to a running game, and stop_instance
// ends it.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "commands/commands.hpp"
#include "core/fs.hpp"
#include "java/runtime.hpp"
#include "launch/command.hpp"
#include "launch/game_process.hpp"
#include "loader/loader.hpp"
#include "platform/child.hpp"
#include "platform/runtime.hpp"
#include "versions/install.hpp"

namespace commands {

versions::install::ProgressFn emit_progress(std::shared_ptr<AppHandle> app, std::string id) {
  return [app = std::move(app), id = std::move(id)](std::string_view stage, uint64_t current,
                                                    uint64_t total) {
    json::Out o = json::Out::object();
    o["instance_id"] = id;
    o["stage"] = stage;
    o["current"] = current;
    o["total"] = total;
    app->emit("install:progress", o);
  };
}

namespace {

namespace fs = std::filesystem;
using RunningGames = AppState::Shared<AppState::RunningGames>;

// Holds the instance's place in running_games while the launch prepares the game, so a second
// launch of the same instance is refused; given up again when the launch fails before the start.
class Reservation {
 public:
  Reservation(RunningGames games, std::string id) : games_(std::move(games)), id_(std::move(id)) {}
  ~Reservation() {
    if (!held_) return;
    auto map = games_->lock();
    auto it = map->find(id_);
    if (it != map->end() && !it->second) map->erase(it);
  }
  Status take() {
    auto map = games_->lock();
    if (map->count(id_)) return LauncherError::other("instance already running: " + id_);
    map->emplace(id_, nullptr);
    held_ = true;
    return {};
  }
  void register_game(std::shared_ptr<launch::GameProcess> game) {
    auto map = games_->lock();
    (*map)[id_] = std::move(game);
    held_ = false;
  }

 private:
  RunningGames games_;
  std::string id_;
  bool held_ = false;
};

// A direct join always goes to the community server; the page's host only has to be harmless.
// The port is the status answer's only when that answer names the community host.
Result<std::optional<launch::JoinServer>> join_target(
    const std::optional<launch::JoinServer>& server, const Endpoints& endpoints) {
  if (!server) return std::optional<launch::JoinServer>{};
  if (!server->host.empty() && server->host.front() == '-')
    return LauncherError::other("invalid server host: " + server->host);
  const std::string& host = endpoints.community_host;
  if (host.empty() || host.front() == '-')
    return LauncherError::other("invalid server host: " + host);
  auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  const uint16_t port = lower(server->host) == lower(host) ? server->port : 25565;
  return std::optional<launch::JoinServer>(launch::JoinServer{host, port});
}

void remove_cosmetics(const Paths& paths, const std::string& instance_id) {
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

}  // namespace

Answer launch_instance(Ctx& c, std::string instance_id, std::optional<launch::JoinServer> server) {
  const AppState& st = c.state;
  const Paths& paths = *st.paths;
  auto join = TRY(join_target(server, *st.endpoints));
  Reservation reservation(st.running_games, instance_id);
  TRY_VOID(reservation.take());

  // 1. The instance, copied.
  Instance instance;
  {
    auto store = st.instance_store->lock();
    const Instance* found = store->get(instance_id);
    // The id names the game directory: one plain component only.
    if (!found || !fsx::is_plain_component(found->id))
      return LauncherError::instance_not_found(instance_id);
    instance = *found;
  }
  // 2. and 3. The active account with usable tokens.
  std::string uuid;
  {
    auto accounts = st.account_store->lock();
    if (!accounts->active_uuid) return LauncherError::no_account();
    uuid = *accounts->active_uuid;
  }
  auth::ms::Account account;
  {
    auto accounts = st.account_store->lock();
    account = TRY(accounts->token_for(paths, uuid, *st.endpoints));
  }
  // 4. The game version.
  auto version = TRY(versions::install::install_version(
      paths, *st.client, *st.endpoints, instance.version_id, emit_progress(c.app, instance_id)));
  // 5. The cosmetics jar never reaches a Fabric game.
  if (instance.loader == Loader::Fabric) remove_cosmetics(paths, instance_id);
  // 6. Java.
  auto java = TRY(java::ensure_java(*st.client, paths, version, st.endpoints->java_runtime_index,
                                    emit_progress(c.app, instance_id)));
  // 7. The loader profile.
  auto profile = TRY(loader::install_loader({paths, *st.client, *st.endpoints, instance.version_id,
                                             java.path, emit_progress(c.app, instance_id)},
                                            instance.loader));
  // 8. The game directory.
  fs::path game_dir = paths.root() / "instances" / instance.id;
  TRY_VOID(platform::blocking([&]() -> Status {
    std::error_code ec;
    fs::create_directories(game_dir, ec);
    if (ec) return fsx::io_error(ec);
    return {};
  }));
  // 9. The collector settings, read now so a change made during the installation applies.
  launch::LaunchSpec spec;
  {
    auto settings = st.app_settings->lock();
    spec.aikar_flags = settings->aikar_flags;
    spec.fast_start = settings->fast_start;
    spec.gc = settings->gc;
  }
  // 10. The command line.
  spec.game_dir = game_dir;
  spec.paths = &paths;
  spec.version = &version;
  spec.account = &account;
  spec.java = &java.path;
  spec.java_major = java.major;
  spec.loader_profile = profile ? &*profile : nullptr;
  spec.server = join ? &*join : nullptr;
  spec.min_ram_mb = instance.min_ram_mb;
  spec.max_ram_mb = instance.max_ram_mb;
  spec.client_id = st.endpoints->ms_client_id;
  launch::GameCommand command = launch::build_command(spec);
  // 11. The start.
  platform::SpawnSpec spawn{command.program, command.args, command.cwd, false};
  auto child = TRY(platform::spawn_piped(spawn, /*want_pidfd=*/true));
  auto game = std::make_shared<launch::GameProcess>(child.pid, child.pidfd);
  // 12. The launch time. From here on the game runs: whatever happens to the store, it is read,
  // registered and watched, and stays stoppable.
  Status recorded;
  {
    auto store = st.instance_store->lock();
    if (Instance* i = store->get_mut(instance.id)) i->last_played = UtcTime::now();
    recorded = store->save(paths);
  }
  // 13. The output readers.
  auto& rt = platform::Runtime::global();
  const std::string secret = account.mc_access_token;
  rt.spawn_companion([app = c.app, id = instance.id, fd = child.out_fd, secret] {
    launch::read_game_log(app, id, fd, "stdout", secret);
  });
  rt.spawn_companion([app = c.app, id = instance.id, fd = child.err_fd, secret] {
    launch::read_game_log(app, id, fd, "stderr", secret);
  });
  // 14. Registration and the exit watcher.
  reservation.register_game(game);
  rt.spawn_companion([games = st.running_games, id = instance.id, game, app = c.app] {
    launch::watch_game_exit(games, id, game, app);
  });
  if (!recorded) return std::move(recorded).error();
  return json::Out(nullptr);
}

Answer stop_instance(Ctx& c, std::string instance_id) {
  launch::stop_game(c.state.running_games, instance_id);
  return json::Out(nullptr);
}

}  // namespace commands
