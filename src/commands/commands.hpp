#pragma once
// The launcher's 47 commands. Each is a thin wrapper: its arguments are already read (in the
// table order of dispatch.cpp); it locks what it needs, calls the domain code and answers JSON.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/arg_records.hpp"
#include "core/json.hpp"
#include "instance/instance.hpp"
#include "platform/app_handle.hpp"
#include "settings/settings.hpp"
#include "state/app_state.hpp"

namespace commands {

struct Ctx {
  AppState state;
  std::shared_ptr<AppHandle> app;  // the window layer, or a recorder in tests
};

using Answer = Result<json::Out>;

// Instances and settings.
Answer create_instance(Ctx& c, std::string name, std::string version_id);
Answer list_instances(Ctx& c);
Answer rename_instance(Ctx& c, std::string id, std::string name);
Answer delete_instance(Ctx& c, std::string id);
Answer set_instance_loader(Ctx& c, std::string id, Loader loader);
Answer update_instance_ram(Ctx& c, std::string id, uint32_t min_ram_mb, uint32_t max_ram_mb);
Answer open_instance_folder(Ctx& c, std::string instance_id);
Answer get_settings(Ctx& c);
Answer save_settings(Ctx& c, AppSettings settings);
// Versions.
Answer list_versions(Ctx& c, bool include_snapshots);
// Accounts.
Answer list_accounts(Ctx& c);
Answer set_active_account(Ctx& c, std::string uuid);
Answer remove_account(Ctx& c, std::string uuid);
Answer auth_open_window(Ctx& c);
Answer auth_start(Ctx& c);
Answer auth_poll(Ctx& c);
Answer auth_cancel(Ctx& c);
Answer skin_current(Ctx& c, std::string uuid);
Answer skin_upload(Ctx& c, std::string uuid, std::string variant, std::string png_base64);
Answer skin_reset(Ctx& c, std::string uuid);
// Game launch.
Answer launch_instance(Ctx& c, std::string instance_id, std::optional<launch::JoinServer> server);
Answer stop_instance(Ctx& c, std::string instance_id);
// Mods, modpacks and crash repair.
Answer analyze_crash(Ctx& c, std::string instance_id);
Answer fix_missing_mod(Ctx& c, std::string instance_id, std::string mod_id);
Answer fix_outdated_mod(Ctx& c, std::string instance_id, std::string mod_id);
Answer fix_crashing_mod(Ctx& c, std::string instance_id, std::string filename);
Answer fix_oom(Ctx& c, std::string instance_id, uint32_t new_max_ram_mb);
Answer install_mod(Ctx& c, InstallModArgs args);
Answer install_modpack(Ctx& c, InstallModpackArgs args);
Answer install_resource(Ctx& c, std::string instance_id, std::string subdir, std::string url,
                        std::string filename, std::optional<std::string> sha1);
Answer list_instance_mods(Ctx& c, std::string instance_id);
Answer remove_instance_mod(Ctx& c, std::string instance_id, std::string filename);
Answer set_mod_enabled(Ctx& c, std::string instance_id, std::string filename, bool enabled);
// Performance tuning.
Answer fps_boost(Ctx& c, std::string instance_id);
json::Out tuning_check_password(Ctx& c, std::string password);  // event loop
json::Out tuning_detect_gpu(Ctx& c);
Answer tuning_disable_all_resourcepacks(Ctx& c, std::string instance_id);
Answer tuning_list_resourcepacks(Ctx& c, std::string instance_id);
Answer tuning_mega_boost(Ctx& c, std::string instance_id);
Answer tuning_revert_ultra_boost(Ctx& c, std::string instance_id);
Answer tuning_set_aikar_flags(Ctx& c, bool enabled);
Answer tuning_set_fast_start(Ctx& c, bool enabled);
Answer tuning_set_pvp_boost(Ctx& c, std::string instance_id, bool enable);
Answer tuning_set_resourcepack_enabled(Ctx& c, std::string instance_id, std::string filename,
                                       bool enabled);
Answer tuning_ultra_boost(Ctx& c, std::string instance_id);
// Self-update.
Answer check_update(Ctx& c);
Answer apply_update(Ctx& c, std::string url);

}  // namespace commands
