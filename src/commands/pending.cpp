// Commands whose subsystem is not built yet: their arguments are read by the table, and they
// answer "not implemented: {name}".
#include "commands/commands.hpp"

namespace commands {

Answer analyze_crash(Ctx&, std::string) {
  return not_implemented("analyze_crash");
}
Answer fix_missing_mod(Ctx&, std::string, std::string) {
  return not_implemented("fix_missing_mod");
}
Answer fix_outdated_mod(Ctx&, std::string, std::string) {
  return not_implemented("fix_outdated_mod");
}
Answer fix_crashing_mod(Ctx&, std::string, std::string) {
  return not_implemented("fix_crashing_mod");
}
Answer fix_oom(Ctx&, std::string, uint32_t) {
  return not_implemented("fix_oom");
}
Answer install_mod(Ctx&, InstallModArgs) {
  return not_implemented("install_mod");
}
Answer install_modpack(Ctx&, InstallModpackArgs) {
  return not_implemented("install_modpack");
}
Answer install_resource(Ctx&, std::string, std::string, std::string, std::string,
                        std::optional<std::string>) {
  return not_implemented("install_resource");
}
Answer list_instance_mods(Ctx&, std::string) {
  return not_implemented("list_instance_mods");
}
Answer remove_instance_mod(Ctx&, std::string, std::string) {
  return not_implemented("remove_instance_mod");
}
Answer set_mod_enabled(Ctx&, std::string, std::string, bool) {
  return not_implemented("set_mod_enabled");
}
Answer fps_boost(Ctx&, std::string) {
  return not_implemented("fps_boost");
}
Answer tuning_mega_boost(Ctx&, std::string) {
  return not_implemented("tuning_mega_boost");
}
Answer check_update(Ctx&) {
  return not_implemented("check_update");
}
Answer apply_update(Ctx&, std::string) {
  return not_implemented("apply_update");
}

}  // namespace commands
