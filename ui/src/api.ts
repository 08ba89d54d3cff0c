// The page's command layer: one method per back-end command, with the exact command names and
// argument keys. Parameters left undefined are left out of the argument object.
import { invoke, subscribe } from "./bridge";
import type {
  AccountsView,
  AppSettings,
  FpsBoostResult,
  Instance,
  InstalledMod,
  JoinServer,
  Loader,
  PvpBoostResult,
  ResourcePackInfo,
  RevertResult,
  VersionEntry,
} from "./types";

type Args = Record<string, unknown>;

function call<T = unknown>(name: string, args: Args = {}): Promise<T> {
  const sent: Args = {};
  for (const [k, v] of Object.entries(args)) if (v !== undefined) sent[k] = v;
  return invoke<T>(name, sent);
}

export const api = {
  listAccounts: () => call<AccountsView>("list_accounts"),
  setActiveAccount: (uuid: string) => call<null>("set_active_account", { uuid }),
  removeAccount: (uuid: string) => call<null>("remove_account", { uuid }),
  authOpenWindow: () => call<null>("auth_open_window"),
  authCancel: () => call<null>("auth_cancel"),
  listVersions: (includeSnapshots: boolean) =>
    call<VersionEntry[]>("list_versions", { includeSnapshots }),
  listInstances: () => call<Instance[]>("list_instances"),
  createInstance: (name: string, versionId: string) =>
    call<Instance>("create_instance", { name, versionId }),
  deleteInstance: (id: string) => call<null>("delete_instance", { id }),
  updateInstanceRam: (id: string, minRamMb: number, maxRamMb: number) =>
    call<null>("update_instance_ram", { id, minRamMb, maxRamMb }),
  renameInstance: (id: string, name: string) => call<null>("rename_instance", { id, name }),
  launchInstance: (instanceId: string, server?: JoinServer) =>
    call<null>("launch_instance", { instanceId, server }),
  stopInstance: (instanceId: string) => call<null>("stop_instance", { instanceId }),
  getSettings: () => call<AppSettings>("get_settings"),
  saveSettings: (settings: AppSettings) => call<null>("save_settings", { settings }),
  checkUpdate: () => call("check_update"),
  applyUpdate: (url: string) => call<null>("apply_update", { url }),
  listInstanceMods: (instanceId: string) => call<InstalledMod[]>("list_instance_mods", { instanceId }),
  installMod: (args: unknown) => call("install_mod", { args }),
  removeInstanceMod: (instanceId: string, filename: string) =>
    call<null>("remove_instance_mod", { instanceId, filename }),
  setModEnabled: (instanceId: string, filename: string, enabled: boolean) =>
    call<null>("set_mod_enabled", { instanceId, filename, enabled }),
  installResource: (
    instanceId: string,
    subdir: string,
    url: string,
    filename: string,
    sha1?: string | null,
  ) => call<string>("install_resource", { instanceId, subdir, url, filename, sha1 }),
  installModpack: (args: unknown) => call<string>("install_modpack", { args }),
  setInstanceLoader: (id: string, loader: Loader) =>
    call<null>("set_instance_loader", { id, loader }),
  openInstanceFolder: (instanceId: string) => call<null>("open_instance_folder", { instanceId }),
  analyzeCrash: (instanceId: string) => call("analyze_crash", { instanceId }),
  fixMissingMod: (instanceId: string, modId: string) =>
    call<boolean>("fix_missing_mod", { instanceId, modId }),
  fixOutdatedMod: (instanceId: string, modId: string) =>
    call<boolean>("fix_outdated_mod", { instanceId, modId }),
  fixCrashingMod: (instanceId: string, filename: string) =>
    call<null>("fix_crashing_mod", { instanceId, filename }),
  fixOom: (instanceId: string, newMaxRamMb: number) =>
    call<null>("fix_oom", { instanceId, newMaxRamMb }),
  skinCurrent: (uuid: string) => call("skin_current", { uuid }),
  skinUpload: (uuid: string, variant: string, pngBase64: string) =>
    call<null>("skin_upload", { uuid, variant, pngBase64 }),
  skinReset: (uuid: string) => call<null>("skin_reset", { uuid }),
  fpsBoost: (instanceId: string) => call<FpsBoostResult>("fps_boost", { instanceId }),
  tuningCheckPassword: (password: string) => call<boolean>("tuning_check_password", { password }),
  tuningSetPvpBoost: (instanceId: string, enable: boolean) =>
    call<PvpBoostResult>("tuning_set_pvp_boost", { instanceId, enable }),
  tuningListResourcepacks: (instanceId: string) =>
    call<ResourcePackInfo[]>("tuning_list_resourcepacks", { instanceId }),
  tuningSetResourcepackEnabled: (instanceId: string, filename: string, enabled: boolean) =>
    call<null>("tuning_set_resourcepack_enabled", { instanceId, filename, enabled }),
  tuningDisableAllResourcepacks: (instanceId: string) =>
    call<number>("tuning_disable_all_resourcepacks", { instanceId }),
  tuningUltraBoost: (instanceId: string) => call("tuning_ultra_boost", { instanceId }),
  tuningSetAikarFlags: (enabled: boolean) => call<null>("tuning_set_aikar_flags", { enabled }),
  tuningRevertUltraBoost: (instanceId: string) =>
    call<RevertResult>("tuning_revert_ultra_boost", { instanceId }),
  tuningDetectGpu: () => call("tuning_detect_gpu"),
  tuningMegaBoost: (instanceId: string) => call("tuning_mega_boost", { instanceId }),
  tuningSetFastStart: (enabled: boolean) => call<null>("tuning_set_fast_start", { enabled }),
};

/**
 * Subscribes a component to an event; returns the removal, which also covers a subscription
 * whose registration is still pending.
 */
export const onEvent = subscribe;
