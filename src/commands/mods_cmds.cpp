// The mod and resource commands: thin wrappers over mods::*.
#include "commands/commands.hpp"
#include "mods/mods.hpp"

namespace commands {

Answer list_instance_mods(Ctx& c, std::string instance_id) {
  auto mods = TRY(mods::list(*c.state.paths, instance_id));
  json::Out out = json::Out::array();
  for (const auto& m : mods) out.push_back(m.to_json());
  return out;
}

Answer set_mod_enabled(Ctx& c, std::string instance_id, std::string filename, bool enabled) {
  TRY_VOID(mods::set_enabled(*c.state.paths, instance_id, filename, enabled));
  return json::Out(nullptr);
}

Answer remove_instance_mod(Ctx& c, std::string instance_id, std::string filename) {
  TRY_VOID(mods::remove(*c.state.paths, instance_id, filename));
  return json::Out(nullptr);
}

Answer install_mod(Ctx& c, InstallModArgs a) {
  std::optional<mods::ModEntryMeta> meta;
  if (a.project_id && a.version_id && a.version_number)
    meta = mods::ModEntryMeta{*a.project_id, *a.version_id, *a.version_number, a.project_title,
                              a.icon_url};
  auto mod = TRY(mods::install(*c.state.client, *c.state.paths, a.instance_id, a.url, a.filename,
                               a.sha1, meta));
  return mod.to_json();
}

Answer install_resource(Ctx& c, std::string instance_id, std::string subdir, std::string url,
                        std::string filename, std::optional<std::string> sha1) {
  auto name = TRY(mods::install_resource(*c.state.client, *c.state.paths, instance_id, subdir, url,
                                         filename, sha1));
  return json::Out(name);
}

}  // namespace commands
