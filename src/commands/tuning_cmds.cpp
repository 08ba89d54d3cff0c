// The tuning commands of the Tuning page: presets, PvP boost, option files and resource packs.
// Every one but the access check and the adapter detection is refused until the access code has
// been checked successfully in this process.
#include "commands/commands.hpp"
#include "core/text.hpp"
#include "tuning/fps_boost.hpp"
#include "tuning/gpu.hpp"
#include "tuning/option_file.hpp"
#include "tuning/pvp.hpp"
#include "tuning/resourcepacks.hpp"
#include "tuning/ultra.hpp"

namespace commands {
namespace {

Status require_unlocked(const Ctx& c) {
  if (!c.state.tuning_access || !c.state.tuning_access->unlocked())
    return LauncherError::other("tuning locked");
  return {};
}

// The instance's folder name, or InstanceNotFound with the id.
Result<safe::PlainName> folder_of(const safe::Parsed<safe::PlainName>& id) {
  return id.require(LauncherError::instance_not_found);
}

// Sets one settings flag and writes settings.json under the settings lock; the flag stays changed
// in memory when the write fails.
Status set_settings_flag(Ctx& c, bool AppSettings::*flag, bool value) {
  auto guard = c.state.app_settings->lock();
  (*guard).*flag = value;
  return guard->save(*c.state.paths);
}

// The stored instance with this id, copied under the store's lock.
Result<Instance> copy_instance(Ctx& c, const std::string& id) {
  auto store = c.state.instance_store->lock();
  const Instance* inst = store->get(id);
  if (!inst) return LauncherError::instance_not_found(id);
  return *inst;
}

tuning::FpsBoostResult install_fps_mods(Ctx& c, const Instance& inst, const std::string& loader,
                                        const std::vector<std::string>& slugs) {
  return tuning::run_fps_boost_install(emit_progress(c.app, inst.id.text()), *c.state.client,
                                       *c.state.endpoints, *c.state.paths, inst.id,
                                       inst.version_id.text(), loader, slugs);
}

}  // namespace

Answer fps_boost(Ctx& c, std::string instance_id) {
  Instance inst = TRY(copy_instance(c, instance_id));
  auto set = tuning::fps_boost_slugs(inst.loader);
  if (!set)
    return LauncherError::other(
        "FPS-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  return install_fps_mods(c, inst, set->first, set->second).to_json();
}

Answer tuning_mega_boost(Ctx& c, std::string instance_id) {
  TRY_VOID(require_unlocked(c));
  Instance inst = TRY(copy_instance(c, instance_id));
  const auto folder = TRY(inst.folder());
  tuning::GpuInfo gpu = tuning::detect_gpu();
  auto set = tuning::fps_boost_slugs(inst.loader);
  if (!set)
    return LauncherError::other(
        "Mega-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  std::vector<std::string> slugs = std::move(set->second);
  if (gpu.supports_mesh_shaders && (inst.loader == Loader::Fabric || inst.loader == Loader::Quilt))
    slugs.insert(slugs.begin(), "nvidium");
  tuning::FpsBoostResult mods = install_fps_mods(c, inst, set->first, slugs);
  bool nvidium = false;
  for (const auto& name : mods.installed)
    if (text::to_lower(name).find("nvidium") != std::string::npos) {
      nvidium = true;
      break;
    }
  if (nvidium) (void)tuning::write_nvidium_config(c.state.paths->instance_dir(folder));
  auto ultra = TRY(tuning::apply_ultra_boost(*c.state.paths, folder));
  (void)tuning::apply_pvp_boost(*c.state.paths, folder, true);
  (void)set_settings_flag(c, &AppSettings::aikar_flags, false);
  json::Out o = json::Out::object();
  o["gpu"] = gpu.to_json();
  o["fps_mods"] = mods.to_json();
  o["nvidium_installed"] = nvidium;
  o["ultra_boost"] = ultra.to_json();
  return o;
}

json::Out tuning_check_password(Ctx& c, std::string password) {
  return c.state.tuning_access && c.state.tuning_access->check(password);
}

json::Out tuning_detect_gpu(Ctx&) {
  return tuning::detect_gpu().to_json();
}

Answer tuning_set_fast_start(Ctx& c, bool enabled) {
  TRY_VOID(require_unlocked(c));
  TRY_VOID(set_settings_flag(c, &AppSettings::fast_start, enabled));
  return json::Out(nullptr);
}

Answer tuning_set_aikar_flags(Ctx& c, bool enabled) {
  TRY_VOID(require_unlocked(c));
  TRY_VOID(set_settings_flag(c, &AppSettings::aikar_flags, enabled));
  return json::Out(nullptr);
}

Answer tuning_set_pvp_boost(Ctx& c, std::string instance_id, bool enable) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  auto result = TRY(tuning::apply_pvp_boost(*c.state.paths, folder, enable));
  auto store = c.state.instance_store->lock();
  if (Instance* inst = store->get_mut(instance_id)) {
    inst->pvp_boost_enabled = enable;
    TRY_VOID(store->save(*c.state.paths));
  }
  return result.to_json();
}

Answer tuning_ultra_boost(Ctx& c, std::string instance_id) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  auto result = TRY(tuning::apply_ultra_boost(*c.state.paths, folder));
  (void)tuning::apply_pvp_boost(*c.state.paths, folder, true);
  (void)set_settings_flag(c, &AppSettings::aikar_flags, false);
  return result.to_json();
}

Answer tuning_revert_ultra_boost(Ctx& c, std::string instance_id) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  (void)tuning::apply_pvp_boost(*c.state.paths, folder, false);
  (void)set_settings_flag(c, &AppSettings::aikar_flags, false);
  auto result = TRY(tuning::revert_ultra_boost(*c.state.paths, folder));
  return result.to_json();
}

Answer tuning_list_resourcepacks(Ctx& c, std::string instance_id) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  auto packs = TRY(tuning::list_resourcepacks(*c.state.paths, folder));
  json::Out out = json::Out::array();
  for (const auto& p : packs) out.push_back(p.to_json());
  return out;
}

Answer tuning_set_resourcepack_enabled(Ctx& c, std::string instance_id, std::string filename,
                                       bool enabled) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  TRY_VOID(tuning::set_resourcepack_enabled(*c.state.paths, folder, filename, enabled));
  return json::Out(nullptr);
}

Answer tuning_disable_all_resourcepacks(Ctx& c, std::string instance_id) {
  TRY_VOID(require_unlocked(c));
  const auto folder = TRY(folder_of(instance_id));
  return json::Out(TRY(tuning::disable_all_resourcepacks(*c.state.paths, folder)));
}

}  // namespace commands
