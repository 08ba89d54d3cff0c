// The instance and settings commands.
#include <filesystem>

#include "commands/table.hpp"
#include "platform/dirs.hpp"
#include "platform/process.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;

namespace commands {
namespace {

// The lower limit that update_instance_ram applies to the minimum. New instances take the defaults
// from the settings without it.
constexpr uint32_t kMinRamFloorMb = 256;

Status change_instance(Ctx& c, const std::string& id, const std::function<void(Instance&)>& f) {
  return edit_instance(*c.state.instance_store, *c.state.paths, id, f);
}

}  // namespace

Result<Instance> create_instance(Ctx& c, std::string name, std::string version_id) {
  uint32_t min, max;
  {
    auto settings = c.state.app_settings->lock();
    min = settings->default_min_ram_mb;
    max = settings->default_max_ram_mb;
  }
  auto store = c.state.instance_store->lock();
  Instance created = store->create(std::move(name), std::move(version_id), min, max);
  TRY_VOID(store->save(*c.state.paths));
  TRY_VOID(platform::create_dirs(c.state.paths->instance_dir(TRY(created.folder()))));
  return created;
}

std::vector<Instance> list_instances(Ctx& c) {
  return c.state.instance_store->lock()->instances;
}

Status rename_instance(Ctx& c, std::string id, std::string name) {
  return change_instance(c, id, [&](Instance& i) { i.name = std::move(name); });
}

Status set_instance_loader(Ctx& c, std::string id, Loader loader) {
  return change_instance(c, id, [&](Instance& i) { i.loader = loader; });
}

Status update_instance_ram(Ctx& c, std::string id, uint32_t min_ram_mb, uint32_t max_ram_mb) {
  return change_instance(c, id, [&](Instance& i) {
    i.min_ram_mb = std::max(min_ram_mb, kMinRamFloorMb);
    i.max_ram_mb = std::max(max_ram_mb, i.min_ram_mb);
  });
}

Status delete_instance(Ctx& c, PlainArg id) {
  const std::string& text = id.text();
  {
    // A running (or starting) game keeps its folder: its worlds would vanish under it. The games
    // lock is held until the entry is gone, so no launch can start in between.
    auto games = c.state.running_games->lock();
    if (games->count(text)) return LauncherError::other("instance already running: " + text);
    auto store = c.state.instance_store->lock();
    std::erase_if(store->instances, [&](const Instance& i) { return i.id.text() == text; });
    TRY_VOID(store->save(*c.state.paths));
  }
  // Only an id that is one plain path component names a folder to remove.
  if (const safe::PlainName* folder = id.get()) {
    fs::path dir = c.state.paths->instance_dir(*folder);
    (void)platform::blocking([&]() -> Status {
      std::error_code ec;
      // Only a directory (or a link, which goes by itself) is removed; failures are ignored.
      if (fs::symlink_status(dir, ec).type() == fs::file_type::regular) return {};
      fs::remove_all(dir, ec);
      return {};
    });
  }
  return {};
}

Status open_instance_folder(Ctx& c, PlainArg instance_id) {
  fs::path dir =
      c.state.paths->instance_dir(TRY(instance_id.require(LauncherError::instance_not_found)));
  TRY_VOID(platform::create_dirs(dir));
  auto started = platform::spawn_detached({"xdg-open", dir.string()});
  if (!started) return LauncherError::other("xdg-open: " + started.error().payload());
  return {};
}

AppSettings get_settings(Ctx& c) {
  return *c.state.app_settings->lock();
}

Status save_settings(Ctx& c, AppSettings settings) {
  auto guard = c.state.app_settings->lock();
  *guard = std::move(settings);
  return guard->save(*c.state.paths);
}

// The instance commands of the instance list name the instance "id"; open_instance_folder, like
// every other command, names it "instanceId".
std::span<const CommandDef> instance_commands() {
  static constexpr CommandDef rows[] = {
      command<&create_instance>("create_instance", kWorker, arg("name"), arg("versionId")),
      command<&list_instances>("list_instances", kWorker),
      command<&rename_instance>("rename_instance", kWorker, arg("id"), arg("name")),
      command<&delete_instance>("delete_instance", kWorker, arg("id")),
      command<&set_instance_loader>("set_instance_loader", kWorker, arg("id"), arg("loader")),
      command<&update_instance_ram>("update_instance_ram", kWorker, arg("id"), arg("minRamMb"),
                                    arg("maxRamMb")),
      command<&open_instance_folder>("open_instance_folder", kWorker, arg("instanceId")),
      command<&get_settings>("get_settings", kWorker),
      command<&save_settings>("save_settings", kWorker, arg("settings")),
  };
  return rows;
}

}  // namespace commands
