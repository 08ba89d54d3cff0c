// The crash analysis and the four repairs the crash dialog offers.
#include "commands/commands.hpp"
#include "crash/analysis.hpp"
#include "crash/repair.hpp"
#include "mods/mods.hpp"
#include "platform/runtime.hpp"

namespace commands {

Answer analyze_crash(Ctx& c, std::string instance_id) {
  const Paths& paths = *c.state.paths;
  auto analysis = TRY(platform::blocking(
      [&]() -> Result<crash::CrashAnalysis> { return crash::analyze(paths, instance_id); }));
  return analysis.to_json();
}

Answer fix_missing_mod(Ctx& c, std::string instance_id, std::string mod_id) {
  std::optional<Instance> inst;
  {
    auto store = c.state.instance_store->lock();
    if (const Instance* i = store->get(instance_id)) inst = *i;
  }
  if (!inst) return LauncherError::instance_not_found(instance_id);
  bool installed = TRY(crash::install_from_modrinth(*c.state.client, *c.state.endpoints,
                                                    *c.state.paths, *inst, mod_id));
  return json::Out(installed);
}

Answer fix_outdated_mod(Ctx& c, std::string instance_id, std::string mod_id) {
  return fix_missing_mod(c, std::move(instance_id), std::move(mod_id));
}

Answer fix_crashing_mod(Ctx& c, std::string instance_id, std::string filename) {
  TRY_VOID(mods::set_enabled(*c.state.paths, instance_id, filename, false));
  return json::Out(nullptr);
}

Answer fix_oom(Ctx& c, std::string instance_id, uint32_t new_max_ram_mb) {
  auto store = c.state.instance_store->lock();
  Instance* inst = store->get_mut(instance_id);
  if (!inst) return LauncherError::instance_not_found(instance_id);
  inst->max_ram_mb = crash::raised_max_ram(*inst, new_max_ram_mb);
  TRY_VOID(store->save(*c.state.paths));
  return json::Out(nullptr);
}

}  // namespace commands
