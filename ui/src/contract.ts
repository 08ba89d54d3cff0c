// The contract between the page and the back end, written once: every command with its argument
// record and its result, and every event with its payload. `api.ts` calls through it, and the
// journeys' fake back end (`e2e/fake-bridge.ts`) implements it, so neither can drift from the other.
import type {
  Account,
  AccountsView,
  AppSettings,
  FpsBoostResult,
  GameExit,
  InstallProgress,
  InstalledMod,
  Instance,
  JoinServer,
  Loader,
  LogLine,
  PvpBoostResult,
  ResourcePackInfo,
  RevertResult,
  VersionEntry,
} from "./types";
import type { CrashAnalysis } from "./crash";

/** Command name → { args: the argument object as sent; result: the decoded answer }. */
export interface Commands {
  list_accounts: { args: {}; result: AccountsView };
  set_active_account: { args: { uuid: string }; result: null };
  remove_account: { args: { uuid: string }; result: null };
  auth_open_window: { args: {}; result: null };
  auth_cancel: { args: {}; result: null };
  list_versions: { args: { includeSnapshots: boolean }; result: VersionEntry[] };
  list_instances: { args: {}; result: Instance[] };
  create_instance: { args: { name: string; versionId: string }; result: Instance };
  delete_instance: { args: { id: string }; result: null };
  update_instance_ram: { args: { id: string; minRamMb: number; maxRamMb: number }; result: null };
  rename_instance: { args: { id: string; name: string }; result: null };
  launch_instance: { args: { instanceId: string; server?: JoinServer }; result: null };
  stop_instance: { args: { instanceId: string }; result: null };
  get_settings: { args: {}; result: AppSettings };
  save_settings: { args: { settings: AppSettings }; result: null };
  check_update: { args: {}; result: unknown };
  apply_update: { args: { url: string }; result: null };
  list_instance_mods: { args: { instanceId: string }; result: InstalledMod[] };
  install_mod: { args: { args: unknown }; result: unknown };
  remove_instance_mod: { args: { instanceId: string; filename: string }; result: null };
  set_mod_enabled: { args: { instanceId: string; filename: string; enabled: boolean }; result: null };
  install_resource: {
    args: { instanceId: string; subdir: string; url: string; filename: string; sha1?: string | null };
    result: string;
  };
  install_modpack: { args: { args: unknown }; result: string };
  set_instance_loader: { args: { id: string; loader: Loader }; result: null };
  open_instance_folder: { args: { instanceId: string }; result: null };
  analyze_crash: { args: { instanceId: string }; result: CrashAnalysis };
  fix_missing_mod: { args: { instanceId: string; modId: string }; result: boolean };
  fix_outdated_mod: { args: { instanceId: string; modId: string }; result: boolean };
  fix_crashing_mod: { args: { instanceId: string; filename: string }; result: null };
  fix_oom: { args: { instanceId: string; newMaxRamMb: number }; result: null };
  skin_current: { args: { uuid: string }; result: unknown };
  skin_upload: { args: { uuid: string; variant: string; pngBase64: string }; result: null };
  skin_reset: { args: { uuid: string }; result: null };
  fps_boost: { args: { instanceId: string }; result: FpsBoostResult };
  tuning_check_password: { args: { password: string }; result: boolean };
  tuning_set_pvp_boost: { args: { instanceId: string; enable: boolean }; result: PvpBoostResult };
  tuning_list_resourcepacks: { args: { instanceId: string }; result: ResourcePackInfo[] };
  tuning_set_resourcepack_enabled: {
    args: { instanceId: string; filename: string; enabled: boolean };
    result: null;
  };
  tuning_disable_all_resourcepacks: { args: { instanceId: string }; result: number };
  tuning_ultra_boost: { args: { instanceId: string }; result: unknown };
  tuning_set_aikar_flags: { args: { enabled: boolean }; result: null };
  tuning_revert_ultra_boost: { args: { instanceId: string }; result: RevertResult };
  tuning_detect_gpu: { args: {}; result: unknown };
  tuning_mega_boost: { args: { instanceId: string }; result: unknown };
  tuning_set_fast_start: { args: { enabled: boolean }; result: null };
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]["args"];
export type ResultOf<K extends CommandName> = Commands[K]["result"];

/** Event name → payload, exactly as the back end sends it. */
export interface Events {
  "install:progress": InstallProgress;
  "game:log": LogLine;
  "game:exit": GameExit;
  "auth:success": Account;
  "auth:error": string;
  "update:progress": [string, number, number];
}

export type EventName = keyof Events;

/**
 * The JSON type of one argument as the back end checks it; a trailing "?" marks a key that may be
 * left out (or, where the record allows it, sent as null).
 */
type JsonTypeOf<T> = [T] extends [string]
  ? "string"
  : [T] extends [number]
    ? "number"
    : [T] extends [boolean]
      ? "boolean"
      : "object";

type ArgTypes<A> = {
  [P in keyof A]-?: {} extends Pick<A, P>
    ? `${JsonTypeOf<Exclude<A[P], undefined | null>>}?`
    : JsonTypeOf<A[P]>;
};

/**
 * The argument keys of every command with their JSON types, in parameter order. The type
 * checker holds this table to the `Commands` map: a key added on one side only fails the build.
 */
export const COMMAND_ARGS: { [K in CommandName]: ArgTypes<ArgsOf<K>> } = {
  list_accounts: {},
  set_active_account: { uuid: "string" },
  remove_account: { uuid: "string" },
  auth_open_window: {},
  auth_cancel: {},
  list_versions: { includeSnapshots: "boolean" },
  list_instances: {},
  create_instance: { name: "string", versionId: "string" },
  delete_instance: { id: "string" },
  update_instance_ram: { id: "string", minRamMb: "number", maxRamMb: "number" },
  rename_instance: { id: "string", name: "string" },
  launch_instance: { instanceId: "string", server: "object?" },
  stop_instance: { instanceId: "string" },
  get_settings: {},
  save_settings: { settings: "object" },
  check_update: {},
  apply_update: { url: "string" },
  list_instance_mods: { instanceId: "string" },
  install_mod: { args: "object" },
  remove_instance_mod: { instanceId: "string", filename: "string" },
  set_mod_enabled: { instanceId: "string", filename: "string", enabled: "boolean" },
  install_resource: { instanceId: "string", subdir: "string", url: "string", filename: "string", sha1: "string?" },
  install_modpack: { args: "object" },
  set_instance_loader: { id: "string", loader: "string" },
  open_instance_folder: { instanceId: "string" },
  analyze_crash: { instanceId: "string" },
  fix_missing_mod: { instanceId: "string", modId: "string" },
  fix_outdated_mod: { instanceId: "string", modId: "string" },
  fix_crashing_mod: { instanceId: "string", filename: "string" },
  fix_oom: { instanceId: "string", newMaxRamMb: "number" },
  skin_current: { uuid: "string" },
  skin_upload: { uuid: "string", variant: "string", pngBase64: "string" },
  skin_reset: { uuid: "string" },
  fps_boost: { instanceId: "string" },
  tuning_check_password: { password: "string" },
  tuning_set_pvp_boost: { instanceId: "string", enable: "boolean" },
  tuning_list_resourcepacks: { instanceId: "string" },
  tuning_set_resourcepack_enabled: { instanceId: "string", filename: "string", enabled: "boolean" },
  tuning_disable_all_resourcepacks: { instanceId: "string" },
  tuning_ultra_boost: { instanceId: "string" },
  tuning_set_aikar_flags: { enabled: "boolean" },
  tuning_revert_ultra_boost: { instanceId: "string" },
  tuning_detect_gpu: {},
  tuning_mega_boost: { instanceId: "string" },
  tuning_set_fast_start: { enabled: "boolean" },
};
