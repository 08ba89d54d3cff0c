// Commands whose subsystem is not built yet: their arguments are read by the table, and they
// answer "not implemented: {name}".
#include "commands/commands.hpp"

namespace commands {

Answer fps_boost(Ctx&, std::string) {
  return not_implemented("fps_boost");
}
// The two event-loop commands cannot fail; until tuning is built they answer false and an
// unknown GPU.
json::Out tuning_check_password(Ctx&, std::string) {
  return false;
}
json::Out tuning_detect_gpu(Ctx&) {
  json::Out o = json::Out::object();
  o["vendor"] = "Unknown";
  o["name"] = "";
  o["supports_mesh_shaders"] = false;
  return o;
}
Answer tuning_disable_all_resourcepacks(Ctx&, std::string) {
  return not_implemented("tuning_disable_all_resourcepacks");
}
Answer tuning_list_resourcepacks(Ctx&, std::string) {
  return not_implemented("tuning_list_resourcepacks");
}
Answer tuning_mega_boost(Ctx&, std::string) {
  return not_implemented("tuning_mega_boost");
}
Answer tuning_revert_ultra_boost(Ctx&, std::string) {
  return not_implemented("tuning_revert_ultra_boost");
}
Answer tuning_set_aikar_flags(Ctx&, bool) {
  return not_implemented("tuning_set_aikar_flags");
}
Answer tuning_set_fast_start(Ctx&, bool) {
  return not_implemented("tuning_set_fast_start");
}
Answer tuning_set_pvp_boost(Ctx&, std::string, bool) {
  return not_implemented("tuning_set_pvp_boost");
}
Answer tuning_set_resourcepack_enabled(Ctx&, std::string, std::string, bool) {
  return not_implemented("tuning_set_resourcepack_enabled");
}
Answer tuning_ultra_boost(Ctx&, std::string) {
  return not_implemented("tuning_ultra_boost");
}

}  // namespace commands
