// The page's command layer: one method per back-end command, with the exact command names and
// argument keys. Parameters left undefined are left out of the argument object.
import { invoke, subscribe } from "./bridge";
import type { ArgsOf, CommandName, EventName, Events, ResultOf } from "./contract";
import type { AppSettings, InstallModArgs, InstallModpackArgs, JoinServer, Loader } from "./types";

function call<K extends CommandName>(name: K, ...rest: {} extends ArgsOf<K> ? [ArgsOf<K>?] : [ArgsOf<K>]) {
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  const sent: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(args)) if (v !== undefined) sent[k] = v;
  return invoke<ResultOf<K>>(name, sent);
}

export const api = {
  listAccounts: () => call("list_accounts"),
  setActiveAccount: (uuid: string) => call("set_active_account", { uuid }),
  removeAccount: (uuid: string) => call("remove_account", { uuid }),
  authOpenWindow: () => call("auth_open_window"),
  authCancel: () => call("auth_cancel"),
  listVersions: (includeSnapshots: boolean) =>
    call("list_versions", { includeSnapshots }),
  listInstances: () => call("list_instances"),
  createInstance: (name: string, versionId: string) =>
    call("create_instance", { name, versionId }),
  deleteInstance: (id: string) => call("delete_instance", { id }),
  updateInstanceRam: (id: string, minRamMb: number, maxRamMb: number) =>
    call("update_instance_ram", { id, minRamMb, maxRamMb }),
  renameInstance: (id: string, name: string) => call("rename_instance", { id, name }),
  launchInstance: (instanceId: string, server?: JoinServer) =>
    call("launch_instance", { instanceId, server }),
  stopInstance: (instanceId: string) => call("stop_instance", { instanceId }),
  getSettings: () => call("get_settings"),
  saveSettings: (settings: AppSettings) => call("save_settings", { settings }),
  checkUpdate: () => call("check_update"),
  applyUpdate: (url: string) => call("apply_update", { url }),
  listInstanceMods: (instanceId: string) => call("list_instance_mods", { instanceId }),
  installMod: (args: InstallModArgs) => call("install_mod", { args }),
  removeInstanceMod: (instanceId: string, filename: string) =>
    call("remove_instance_mod", { instanceId, filename }),
  setModEnabled: (instanceId: string, filename: string, enabled: boolean) =>
    call("set_mod_enabled", { instanceId, filename, enabled }),
  installResource: (
    instanceId: string,
    subdir: string,
    url: string,
    filename: string,
    sha1?: string | null,
  ) => call("install_resource", { instanceId, subdir, url, filename, sha1 }),
  installModpack: (args: InstallModpackArgs) => call("install_modpack", { args }),
  setInstanceLoader: (id: string, loader: Loader) =>
    call("set_instance_loader", { id, loader }),
  openInstanceFolder: (instanceId: string) => call("open_instance_folder", { instanceId }),
  analyzeCrash: (instanceId: string) => call("analyze_crash", { instanceId }),
  fixMissingMod: (instanceId: string, modId: string) =>
    call("fix_missing_mod", { instanceId, modId }),
  fixOutdatedMod: (instanceId: string, modId: string) =>
    call("fix_outdated_mod", { instanceId, modId }),
  fixCrashingMod: (instanceId: string, filename: string) =>
    call("fix_crashing_mod", { instanceId, filename }),
  fixOom: (instanceId: string, newMaxRamMb: number) =>
    call("fix_oom", { instanceId, newMaxRamMb }),
  skinCurrent: (uuid: string) => call("skin_current", { uuid }),
  skinUpload: (uuid: string, variant: string, pngBase64: string) =>
    call("skin_upload", { uuid, variant, pngBase64 }),
  skinReset: (uuid: string) => call("skin_reset", { uuid }),
  fpsBoost: (instanceId: string) => call("fps_boost", { instanceId }),
  tuningCheckPassword: (password: string) => call("tuning_check_password", { password }),
  tuningSetPvpBoost: (instanceId: string, enable: boolean) =>
    call("tuning_set_pvp_boost", { instanceId, enable }),
  tuningListResourcepacks: (instanceId: string) =>
    call("tuning_list_resourcepacks", { instanceId }),
  tuningSetResourcepackEnabled: (instanceId: string, filename: string, enabled: boolean) =>
    call("tuning_set_resourcepack_enabled", { instanceId, filename, enabled }),
  tuningDisableAllResourcepacks: (instanceId: string) =>
    call("tuning_disable_all_resourcepacks", { instanceId }),
  tuningUltraBoost: (instanceId: string) => call("tuning_ultra_boost", { instanceId }),
  tuningSetAikarFlags: (enabled: boolean) => call("tuning_set_aikar_flags", { enabled }),
  tuningRevertUltraBoost: (instanceId: string) =>
    call("tuning_revert_ultra_boost", { instanceId }),
  tuningDetectGpu: () => call("tuning_detect_gpu"),
  tuningMegaBoost: (instanceId: string) => call("tuning_mega_boost", { instanceId }),
  tuningSetFastStart: (enabled: boolean) => call("tuning_set_fast_start", { enabled }),
};

/**
 * Subscribes a component to an event; returns the removal, which also covers a subscription
 * whose registration is still pending.
 */
export function onEvent<E extends EventName>(event: E, handler: (payload: Events[E]) => void): () => void {
  return subscribe<Events[E]>(event, handler);
}
