/*
 * Runs the boost commands as sequences of smaller steps on an instance's folder, its mods and the
 * shared settings. Each command first turns the id into a checked folder name and stops there on
 * failure. After that, steps wrapped in TRY end the command with their error, while those cast to
 * void are best effort and leave no trace in the result.
 */
#include "tuning/boosts.hpp"

#include "core/text.hpp"
#include "mods/meta.hpp"
#include "tuning/option_file.hpp"

namespace tuning {
namespace {

// The end of the ultra boost: its mods off and aikar_flags off, both failures dropped.
void ultra_boost_settings(const BoostTarget& t, const safe::PlainName& id) {
  (void)apply_pvp_boost(t.paths, id, true);
  (void)set_setting(t.settings, t.paths, &AppSettings::aikar_flags, false);
}

}  // namespace

Result<UltraBoostResult> run_ultra_boost(const BoostTarget& t,
                                         const safe::Parsed<safe::PlainName>& id) {
  const auto folder = TRY(mods::check_instance_id(id));
  auto result = TRY(apply_ultra_boost(t.paths, folder));
  // Reached only when the boost itself succeeded, so a failed one leaves the mods and aikar_flags
  // as they were.
  ultra_boost_settings(t, folder);
  return result;
}

Result<RevertResult> run_ultra_revert(const BoostTarget& t,
                                      const safe::Parsed<safe::PlainName>& id) {
  const auto folder = TRY(mods::check_instance_id(id));
  (void)apply_pvp_boost(t.paths, folder, false);
  (void)set_setting(t.settings, t.paths, &AppSettings::aikar_flags, false);
  // Comes last so that its outcome is the command's result, whatever happened to the two steps
  // before.
  return revert_ultra_boost(t.paths, folder);
}

Result<MegaBoostResult> run_mega_boost(const MegaBoostInput& in, const std::string& id) {
  Instance inst = TRY(copy_instance(in.instances, id));
  const auto folder = TRY(inst.folder());
  MegaBoostResult out;
  out.gpu = detect_gpu();
  auto set = fps_boost_slugs(inst.loader);
  // An instance whose loader has no mod set is turned away here, before any mod is installed.
  if (!set)
    return LauncherError::other(
        "Mega-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  std::vector<std::string> slugs = std::move(set->second);
  // Put at the front of the list, and only when both the graphics card and the loader qualify.
  if (out.gpu.supports_mesh_shaders &&
      (inst.loader == Loader::Fabric || inst.loader == Loader::Quilt))
    slugs.insert(slugs.begin(), "nvidium");
  out.fps_mods = run_fps_boost_install(in.progress, in.client, in.endpoints, in.target.paths,
                                       inst.id, inst.version_id.text(), set->first, slugs);
  // Looks at what was really installed, not at what was requested, ignoring case: a name such as
  // "Nvidium-x.jar" counts. Only then is its configuration written.
  for (const auto& name : out.fps_mods.installed)
    if (text::to_lower(name).find("nvidium") != std::string::npos) {
      out.nvidium_installed = true;
      break;
    }
  if (out.nvidium_installed) (void)write_nvidium_config(in.target.paths.instance_dir(folder));
  // An error here ends the command, but the mods installed above stay in place.
  out.ultra_boost = TRY(apply_ultra_boost(in.target.paths, folder));
  ultra_boost_settings(in.target, folder);
  return out;
}

Result<PvpBoostResult> run_pvp_boost(const Paths& paths, platform::FairMutex<InstanceStore>& store,
                                     const safe::Parsed<safe::PlainName>& id, bool enable) {
  const auto folder = TRY(mods::check_instance_id(id));
  auto result = TRY(apply_pvp_boost(paths, folder, enable));
  // The flag is stored only after the mods were switched, and the lock is held through the save so
  // no other change slips in between. An id missing from the store skips this and still returns
  // the result.
  auto guard = store.lock();
  if (Instance* inst = guard->get_mut(id.text())) {
    inst->pvp_boost_enabled = enable;
    TRY_VOID(guard->save(paths));
  }
  return result;
}

}  // namespace tuning
