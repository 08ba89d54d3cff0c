// The mod, modpack and resource commands: thin wrappers over mods::* and modpack::*.
#include "commands/table.hpp"
#include "modpack/install.hpp"
#include "mods/mods.hpp"
#include "platform/events.hpp"

namespace commands {

Result<std::vector<mods::InstalledMod>> list_instance_mods(Ctx& c, PlainArg instance_id) {
  return mods::list(*c.state.paths, instance_id);
}

Status set_mod_enabled(Ctx& c, PlainArg instance_id, FileArg filename, bool enabled) {
  return mods::set_enabled(*c.state.paths, instance_id, filename, enabled);
}

Status remove_instance_mod(Ctx& c, PlainArg instance_id, FileArg filename) {
  return mods::remove(*c.state.paths, instance_id, filename);
}

Result<mods::InstalledMod> install_mod(Ctx& c, InstallModArgs a) {
  std::optional<mods::ModEntryMeta> meta;
  if (a.project_id && a.version_id && a.version_number)
    meta = mods::ModEntryMeta{*a.project_id, *a.version_id, *a.version_number, a.project_title,
                              a.icon_url};
  return mods::install(*c.state.client, *c.state.paths, a.instance_id, a.url, a.filename, a.sha1,
                       meta);
}

// The pack becomes a new instance; the instance store is locked only to create and save it, and
// the new instance stays reserved until its files are in.
Result<std::string> install_modpack(Ctx& c, InstallModpackArgs req) {
  auto progress = events::emit_modpack_progress(c.app);
  return modpack::install_modpack(progress, req, *c.state.client, *c.state.paths,
                                  *c.state.instance_store, c.state.running_games);
}

Result<std::string> install_resource(Ctx& c, PlainArg instance_id, PlainArg subdir, std::string url,
                                     FileArg filename, std::optional<std::string> sha1) {
  return mods::install_resource(*c.state.client, *c.state.paths, instance_id, subdir, url, filename,
                                sha1);
}

// The two records, InstallModArgs and InstallModpackArgs, are read under the one key "args".
std::span<const CommandDef> mods_commands() {
  static constexpr CommandDef rows[] = {
      command<&install_mod>("install_mod", kWorker, arg("args")),
      command<&install_modpack>("install_modpack", kWorker, arg("args")),
      command<&install_resource>("install_resource", kWorker, arg("instanceId"), arg("subdir"),
                                 arg("url"), arg("filename"), opt("sha1")),
      command<&list_instance_mods>("list_instance_mods", kWorker, arg("instanceId")),
      command<&remove_instance_mod>("remove_instance_mod", kWorker, arg("instanceId"),
                                    arg("filename")),
      command<&set_mod_enabled>("set_mod_enabled", kWorker, arg("instanceId"), arg("filename"),
                                arg("enabled")),
  };
  return rows;
}

}  // namespace commands
