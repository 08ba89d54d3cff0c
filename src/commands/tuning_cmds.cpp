// The tuning commands of the Tuning page: presets, PvP boost, option files and resource packs.
// Their rows say which pass the tuning gate: every one but the access check and the adapter
// detection is refused until the access code has been checked successfully in this process.
#include "commands/dispatch.hpp"
#include "commands/table.hpp"
#include "platform/events.hpp"
#include "tuning/fps_boost.hpp"
#include "tuning/gpu.hpp"
#include "tuning/resourcepacks.hpp"

namespace commands {
namespace {

tuning::BoostTarget boost_target(Ctx& c) {
  return {*c.state.paths, *c.state.app_settings};
}

}  // namespace

Status tuning_unlocked(const Ctx& c) {
  if (!c.state.tuning_access || !c.state.tuning_access->unlocked())
    return LauncherError::other("tuning locked");
  return {};
}

Result<tuning::FpsBoostResult> fps_boost(Ctx& c, std::string instance_id) {
  Instance inst = TRY(copy_instance(*c.state.instance_store, instance_id));
  auto set = tuning::fps_boost_slugs(inst.loader);
  if (!set)
    return LauncherError::other(
        "FPS-Boost braucht einen Mod-Loader. Wechsle zu Fabric/Quilt/NeoForge/Forge.");
  return tuning::run_fps_boost_install(events::emit_progress(c.app, inst.id.text()),
                                       *c.state.client, *c.state.endpoints, *c.state.paths, inst.id,
                                       inst.version_id.text(), set->first, set->second);
}

Result<tuning::MegaBoostResult> tuning_mega_boost(Ctx& c, std::string instance_id) {
  auto progress = events::emit_progress(c.app, instance_id);
  return tuning::run_mega_boost(
      {boost_target(c), *c.state.instance_store, *c.state.client, *c.state.endpoints, progress},
      instance_id);
}

bool tuning_check_password(Ctx& c, std::string password) {
  return c.state.tuning_access && c.state.tuning_access->check(password);
}

tuning::GpuInfo tuning_detect_gpu(Ctx&) {
  return tuning::detect_gpu();
}

Status tuning_set_fast_start(Ctx& c, bool enabled) {
  return set_setting(*c.state.app_settings, *c.state.paths, &AppSettings::fast_start, enabled);
}

Status tuning_set_aikar_flags(Ctx& c, bool enabled) {
  return set_setting(*c.state.app_settings, *c.state.paths, &AppSettings::aikar_flags, enabled);
}

Result<tuning::PvpBoostResult> tuning_set_pvp_boost(Ctx& c, PlainArg instance_id, bool enable) {
  return tuning::run_pvp_boost(*c.state.paths, *c.state.instance_store, instance_id, enable);
}

Result<tuning::UltraBoostResult> tuning_ultra_boost(Ctx& c, PlainArg instance_id) {
  return tuning::run_ultra_boost(boost_target(c), instance_id);
}

Result<tuning::RevertResult> tuning_revert_ultra_boost(Ctx& c, PlainArg instance_id) {
  return tuning::run_ultra_revert(boost_target(c), instance_id);
}

Result<std::vector<tuning::ResourcePackInfo>> tuning_list_resourcepacks(Ctx& c,
                                                                        PlainArg instance_id) {
  const auto folder = TRY(instance_id.require(LauncherError::instance_not_found));
  return tuning::list_resourcepacks(*c.state.paths, folder);
}

Status tuning_set_resourcepack_enabled(Ctx& c, PlainArg instance_id, FileArg filename,
                                       bool enabled) {
  const auto folder = TRY(instance_id.require(LauncherError::instance_not_found));
  return tuning::set_resourcepack_enabled(*c.state.paths, folder, filename, enabled);
}

Result<uint32_t> tuning_disable_all_resourcepacks(Ctx& c, PlainArg instance_id) {
  const auto folder = TRY(instance_id.require(LauncherError::instance_not_found));
  return tuning::disable_all_resourcepacks(*c.state.paths, folder);
}

// The access check and the adapter detection pass no gate. The access check answers on the event
// loop while its argument text is short enough for any code; the adapter detection waits for a
// child process, so it runs as a task. The PvP boost's switch is keyed "enable"; every other
// switch takes "enabled".
std::span<const CommandDef> tuning_commands() {
  static constexpr CommandDef rows[] = {
      command<&fps_boost>("fps_boost", kWorker, arg("instanceId")),
      command<&tuning_check_password>("tuning_check_password",
                                      event_loop_up_to(kMaxArgsOnEventLoop), arg("password")),
      command<&tuning_detect_gpu>("tuning_detect_gpu", kWorker),
      command<&tuning_disable_all_resourcepacks>("tuning_disable_all_resourcepacks", kTuning,
                                                 arg("instanceId")),
      command<&tuning_list_resourcepacks>("tuning_list_resourcepacks", kTuning, arg("instanceId")),
      command<&tuning_mega_boost>("tuning_mega_boost", kTuning, arg("instanceId")),
      command<&tuning_revert_ultra_boost>("tuning_revert_ultra_boost", kTuning, arg("instanceId")),
      command<&tuning_set_aikar_flags>("tuning_set_aikar_flags", kTuning, arg("enabled")),
      command<&tuning_set_fast_start>("tuning_set_fast_start", kTuning, arg("enabled")),
      command<&tuning_set_pvp_boost>("tuning_set_pvp_boost", kTuning, arg("instanceId"),
                                     arg("enable")),
      command<&tuning_set_resourcepack_enabled>("tuning_set_resourcepack_enabled", kTuning,
                                                arg("instanceId"), arg("filename"), arg("enabled")),
      command<&tuning_ultra_boost>("tuning_ultra_boost", kTuning, arg("instanceId")),
  };
  return rows;
}

}  // namespace commands
