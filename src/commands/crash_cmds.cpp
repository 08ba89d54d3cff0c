// The crash analysis and the four repairs the crash dialog offers.
#include "commands/table.hpp"
#include "crash/analysis.hpp"
#include "crash/repair.hpp"
#include "mods/mods.hpp"
#include "platform/runtime.hpp"

namespace commands {

// The analysis runs through platform::blocking. The lambda may capture by reference because its
// result is returned from here, so the locals outlive it.
Result<crash::CrashAnalysis> analyze_crash(Ctx& c, PlainArg instance_id) {
  const Paths& paths = *c.state.paths;
  return platform::blocking(
      [&]() -> Result<crash::CrashAnalysis> { return crash::analyze(paths, instance_id); });
}

// Works on a copy of the instance and holds no store lock itself while the mod is fetched. An
// unknown instance fails at the copy, before any request.
Result<bool> fix_missing_mod(Ctx& c, std::string instance_id, std::string mod_id) {
  Instance inst = TRY(copy_instance(*c.state.instance_store, instance_id));
  return crash::install_from_modrinth(*c.state.client, *c.state.endpoints, *c.state.paths, inst,
                                      mod_id);
}

// Outdated and missing mods share one repair: both install the mod by its id from Modrinth. The
// separate command only gives the page its own name for it.
Result<bool> fix_outdated_mod(Ctx& c, std::string instance_id, std::string mod_id) {
  return fix_missing_mod(c, std::move(instance_id), std::move(mod_id));
}

// Disables the mod rather than deleting it, so set_mod_enabled can bring it back.
Status fix_crashing_mod(Ctx& c, PlainArg instance_id, FileArg filename) {
  return mods::set_enabled(*c.state.paths, instance_id, filename, false);
}

Status fix_oom(Ctx& c, std::string instance_id, uint32_t new_max_ram_mb) {
  return edit_instance(*c.state.instance_store, *c.state.paths, instance_id, [&](Instance& i) {
    // The page's number is only a request: raised_max_ram works out the stored value from it and
    // the instance's current settings.
    i.max_ram_mb = crash::raised_max_ram(i, new_max_ram_mb);
  });
}

std::span<const CommandDef> crash_commands() {
  static constexpr CommandDef rows[] = {
      command<&analyze_crash>("analyze_crash", kWorker, arg("instanceId")),
      command<&fix_missing_mod>("fix_missing_mod", kWorker, arg("instanceId"), arg("modId")),
      command<&fix_outdated_mod>("fix_outdated_mod", kWorker, arg("instanceId"), arg("modId")),
      command<&fix_crashing_mod>("fix_crashing_mod", kWorker, arg("instanceId"), arg("filename")),
      command<&fix_oom>("fix_oom", kWorker, arg("instanceId"), arg("newMaxRamMb")),
  };
  return rows;
}

}  // namespace commands
