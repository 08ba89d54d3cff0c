/*
 * Declares the functions behind the page's commands and the context they share. For each call the
 * dispatcher finds the row by name, builds a Ctx and runs the row's reader, which converts the
 * arguments, checks the gate and then calls the function declared here. The signatures are
 * therefore part of the page's contract: parameter types decide which JSON is accepted, and the
 * return type decides what is answered. Status and void answer null, while a failed Result or
 * Status becomes the rejection text. The JSON keys are not here but in the rows, so a changed
 * parameter list needs its row changed too.
 */
#pragma once
// The launcher's 47 commands. Each is a thin wrapper: its arguments are already read (in the
// order of its row, commands/table.hpp); it locks what it needs, calls the domain code and
// answers a typed value, which the bridge writes as JSON.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/responses.hpp"
#include "auth/store.hpp"
#include "commands/arg_records.hpp"
#include "core/json.hpp"
#include "crash/issue.hpp"
#include "instance/instance.hpp"
#include "mods/meta.hpp"
#include "platform/app_handle.hpp"
#include "settings/settings.hpp"
#include "skin/skin.hpp"
#include "state/app_state.hpp"
#include "tuning/boosts.hpp"
#include "tuning/resourcepacks.hpp"
#include "updater/check.hpp"
#include "versions/install.hpp"
#include "versions/manifest.hpp"

namespace commands {

// Built afresh for each call and moved into the task when the command runs on a worker. Handlers
// can run at the same time, so shared state is reached through the locks in state.
struct Ctx {
  AppState state;
  // May be null; auth_open_window tests it before use.
  std::shared_ptr<AppHandle> app;  // the window layer, or a recorder in tests
};

// An answer as JSON, or the rejection.
using Answer = Result<json::Out>;

// Instances and settings.
Result<Instance> create_instance(Ctx& c, std::string name, std::string version_id);
// Answers a copy taken under the store's lock, so the caller can use it without one.
std::vector<Instance> list_instances(Ctx& c);
Status rename_instance(Ctx& c, std::string id, std::string name);
// Refused while the game is in the running games. An id that is no plain folder name still has its
// entry removed, but no folder is touched.
Status delete_instance(Ctx& c, PlainArg id);
Status set_instance_loader(Ctx& c, std::string id, Loader loader);
// Raises values instead of refusing them: the minimum to at least 256, then the maximum to at
// least that minimum. For example, 100 and 200 are stored as 256 and 256.
Status update_instance_ram(Ctx& c, std::string id, uint32_t min_ram_mb, uint32_t max_ram_mb);
// Creates the folder first if it is missing, then hands it to xdg-open.
Status open_instance_folder(Ctx& c, PlainArg instance_id);
AppSettings get_settings(Ctx& c);
// Replaces the settings as a whole, so the page must send the full record and not just the changed
// fields.
Status save_settings(Ctx& c, AppSettings settings);
// Versions.
Result<std::vector<versions::manifest::VersionEntry>> list_versions(Ctx& c, bool include_snapshots);
// Accounts.
auth::AccountsView list_accounts(Ctx& c);
Status set_active_account(Ctx& c, std::string uuid);
Status remove_account(Ctx& c, std::string uuid);
Status auth_open_window(Ctx& c);
Result<auth::ms::DeviceCode> auth_start(Ctx& c);
Result<std::optional<auth::ms::Account>> auth_poll(Ctx& c);  // none while pending
void auth_cancel(Ctx& c);
Result<std::optional<skin::SkinInfo>> skin_current(Ctx& c, std::string uuid);
Status skin_upload(Ctx& c, std::string uuid, std::string variant, std::string png_base64);
Status skin_reset(Ctx& c, std::string uuid);
// Game launch.
Status launch_instance(Ctx& c, std::string instance_id, std::optional<launch::JoinServer> server);
void stop_instance(Ctx& c, std::string instance_id);
// Mods, modpacks and crash repair.
Result<crash::CrashAnalysis> analyze_crash(Ctx& c, PlainArg instance_id);
Result<bool> fix_missing_mod(Ctx& c, std::string instance_id, std::string mod_id);
Result<bool> fix_outdated_mod(Ctx& c, std::string instance_id, std::string mod_id);
Status fix_crashing_mod(Ctx& c, PlainArg instance_id, FileArg filename);
Status fix_oom(Ctx& c, std::string instance_id, uint32_t new_max_ram_mb);
// The project details are recorded only if project_id, version_id and version_number are all
// present; with one missing, the mod is installed without them.
Result<mods::InstalledMod> install_mod(Ctx& c, InstallModArgs args);
Result<std::string> install_modpack(Ctx& c, InstallModpackArgs args);  // the new instance's id
Result<std::string> install_resource(Ctx& c, PlainArg instance_id, PlainArg subdir, std::string url,
                                     FileArg filename, std::optional<std::string> sha1);
Result<std::vector<mods::InstalledMod>> list_instance_mods(Ctx& c, PlainArg instance_id);
Status remove_instance_mod(Ctx& c, PlainArg instance_id, FileArg filename);
Status set_mod_enabled(Ctx& c, PlainArg instance_id, FileArg filename, bool enabled);
// Performance tuning.
Result<tuning::FpsBoostResult> fps_boost(Ctx& c, std::string instance_id);
// The one command answered on the event loop, so it must stay quick: the window waits for it.
bool tuning_check_password(Ctx& c, std::string password);
tuning::GpuInfo tuning_detect_gpu(Ctx& c);
Result<uint32_t> tuning_disable_all_resourcepacks(Ctx& c, PlainArg instance_id);
Result<std::vector<tuning::ResourcePackInfo>> tuning_list_resourcepacks(Ctx& c,
                                                                        PlainArg instance_id);
Result<tuning::MegaBoostResult> tuning_mega_boost(Ctx& c, std::string instance_id);
Result<tuning::RevertResult> tuning_revert_ultra_boost(Ctx& c, PlainArg instance_id);
Status tuning_set_aikar_flags(Ctx& c, bool enabled);
Status tuning_set_fast_start(Ctx& c, bool enabled);
Result<tuning::PvpBoostResult> tuning_set_pvp_boost(Ctx& c, PlainArg instance_id, bool enable);
Status tuning_set_resourcepack_enabled(Ctx& c, PlainArg instance_id, FileArg filename,
                                       bool enabled);
Result<tuning::UltraBoostResult> tuning_ultra_boost(Ctx& c, PlainArg instance_id);
// Self-update.
Result<updater::UpdateInfo> check_update(Ctx& c);
Status apply_update(Ctx& c, std::string url);

}  // namespace commands
