// The contract between the page and the back end: every command with its argument record and its
// result, and every event with its payload. `api.ts` calls through it, and the journeys' fake back
// end (`e2e/fake-bridge.ts`) implements it. The tables at the end (COMMAND_ARGS, COMMAND_RESULTS,
// RECORDS) spell the same types out as values; the type checker holds them to the types, and
// contract.test.ts holds them to the back end's command table as written in contract.json.
import type {
  Account,
  AccountsView,
  AppSettings,
  FpsBoostResult,
  FpsBoostSkip,
  GameExit,
  GpuInfo,
  InstallModArgs,
  InstallModpackArgs,
  InstallProgress,
  InstalledMod,
  Instance,
  JoinServer,
  Loader,
  LogLine,
  MegaBoostResult,
  ModpackRef,
  PvpBoostResult,
  ResourcePackInfo,
  RevertResult,
  SkinInfo,
  UltraBoostResult,
  UpdateInfo,
  VersionEntry,
} from "./types";
import type { CrashAnalysis, CrashIssue } from "./crash";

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
  // The instance list's own commands name the instance "id"; all others name it "instanceId".
  delete_instance: { args: { id: string }; result: null };
  update_instance_ram: { args: { id: string; minRamMb: number; maxRamMb: number }; result: null };
  rename_instance: { args: { id: string; name: string }; result: null };
  launch_instance: { args: { instanceId: string; server?: JoinServer }; result: null };
  stop_instance: { args: { instanceId: string }; result: null };
  get_settings: { args: {}; result: AppSettings };
  save_settings: { args: { settings: AppSettings }; result: null };
  check_update: { args: {}; result: UpdateInfo };
  apply_update: { args: { url: string }; result: null };
  list_instance_mods: { args: { instanceId: string }; result: InstalledMod[] };
  install_mod: { args: { args: InstallModArgs }; result: InstalledMod };
  remove_instance_mod: { args: { instanceId: string; filename: string }; result: null };
  set_mod_enabled: { args: { instanceId: string; filename: string; enabled: boolean }; result: null };
  install_resource: {
    args: { instanceId: string; subdir: string; url: string; filename: string; sha1?: string | null };
    result: string;
  };
  install_modpack: { args: { args: InstallModpackArgs }; result: string };
  set_instance_loader: { args: { id: string; loader: Loader }; result: null };
  open_instance_folder: { args: { instanceId: string }; result: null };
  analyze_crash: { args: { instanceId: string }; result: CrashAnalysis };
  fix_missing_mod: { args: { instanceId: string; modId: string }; result: boolean };
  fix_outdated_mod: { args: { instanceId: string; modId: string }; result: boolean };
  fix_crashing_mod: { args: { instanceId: string; filename: string }; result: null };
  fix_oom: { args: { instanceId: string; newMaxRamMb: number }; result: null };
  skin_current: { args: { uuid: string }; result: SkinInfo | null };
  skin_upload: { args: { uuid: string; variant: string; pngBase64: string }; result: null };
  skin_reset: { args: { uuid: string }; result: null };
  fps_boost: { args: { instanceId: string }; result: FpsBoostResult };
  tuning_check_password: { args: { password: string }; result: boolean };
  // The PvP boost's switch is keyed "enable"; every other switch takes "enabled".
  tuning_set_pvp_boost: { args: { instanceId: string; enable: boolean }; result: PvpBoostResult };
  tuning_list_resourcepacks: { args: { instanceId: string }; result: ResourcePackInfo[] };
  tuning_set_resourcepack_enabled: {
    args: { instanceId: string; filename: string; enabled: boolean };
    result: null;
  };
  tuning_disable_all_resourcepacks: { args: { instanceId: string }; result: number };
  tuning_ultra_boost: { args: { instanceId: string }; result: UltraBoostResult };
  tuning_set_aikar_flags: { args: { enabled: boolean }; result: null };
  tuning_revert_ultra_boost: { args: { instanceId: string }; result: RevertResult };
  tuning_detect_gpu: { args: {}; result: GpuInfo };
  tuning_mega_boost: { args: { instanceId: string }; result: MegaBoostResult };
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

/** Every record the commands carry, by the back end's name for it. */
export interface RecordTypes {
  AccountsView: AccountsView;
  Account: Account;
  AppSettings: AppSettings;
  CrashAnalysis: CrashAnalysis;
  CrashIssue: CrashIssue;
  "CrashIssue:missing_mod": Extract<CrashIssue, { kind: "missing_mod" }>;
  "CrashIssue:outdated_mod": Extract<CrashIssue, { kind: "outdated_mod" }>;
  "CrashIssue:crashing_mod": Extract<CrashIssue, { kind: "crashing_mod" }>;
  "CrashIssue:out_of_memory": Extract<CrashIssue, { kind: "out_of_memory" }>;
  "CrashIssue:unknown": Extract<CrashIssue, { kind: "unknown" }>;
  FpsBoostResult: FpsBoostResult;
  FpsBoostSkip: FpsBoostSkip;
  GpuInfo: GpuInfo;
  InstallModArgs: InstallModArgs;
  InstallModpackArgs: InstallModpackArgs;
  InstalledMod: InstalledMod;
  Instance: Instance;
  JoinServer: JoinServer;
  MegaBoostResult: MegaBoostResult;
  ModpackRef: ModpackRef;
  PvpBoostResult: PvpBoostResult;
  ResourcePackInfo: ResourcePackInfo;
  RevertResult: RevertResult;
  SkinInfo: SkinInfo;
  UltraBoostResult: UltraBoostResult;
  UpdateInfo: UpdateInfo;
  VersionEntry: VersionEntry;
}

/** The name under which RecordTypes lists exactly this type. */
type NameOf<T> = {
  [N in keyof RecordTypes]: [T] extends [RecordTypes[N]] ? ([RecordTypes[N]] extends [T] ? N : never) : never;
}[keyof RecordTypes];

type Element<S extends string> = S extends `${string} | ${string}` ? `(${S})` : S;

/**
 * A type as text, in the words of contract.json: "string", "number", "boolean", "null", a record's
 * name, "T[]" and "T | null"; a choice of texts (a `Loader`) is a "string".
 */
type TypeText<T> = [T] extends [null]
  ? "null"
  : null extends T
    ? `${BaseText<NonNullable<T>>} | null`
    : BaseText<T>;
type BaseText<T> = [T] extends [readonly (infer E)[]]
  ? `${Element<TypeText<E>>}[]`
  : [T] extends [string]
    ? "string"
    : [T] extends [number]
      ? "number"
      : [T] extends [boolean]
        ? "boolean"
        : NameOf<T>;

/** A record's fields as text; a trailing "?" marks a key the page may find absent. */
type Shape<T> = {
  [P in keyof T]-?: {} extends Pick<T, P> ? `${TypeText<Exclude<T[P], undefined>>}?` : TypeText<T[P]>;
};

/** What every command answers. */
export const COMMAND_RESULTS: { [K in CommandName]: TypeText<ResultOf<K>> } = {
  list_accounts: "AccountsView",
  set_active_account: "null",
  remove_account: "null",
  auth_open_window: "null",
  auth_cancel: "null",
  list_versions: "VersionEntry[]",
  list_instances: "Instance[]",
  create_instance: "Instance",
  delete_instance: "null",
  update_instance_ram: "null",
  rename_instance: "null",
  launch_instance: "null",
  stop_instance: "null",
  get_settings: "AppSettings",
  save_settings: "null",
  check_update: "UpdateInfo",
  apply_update: "null",
  list_instance_mods: "InstalledMod[]",
  install_mod: "InstalledMod",
  remove_instance_mod: "null",
  set_mod_enabled: "null",
  install_resource: "string",
  install_modpack: "string",
  set_instance_loader: "null",
  open_instance_folder: "null",
  analyze_crash: "CrashAnalysis",
  fix_missing_mod: "boolean",
  fix_outdated_mod: "boolean",
  fix_crashing_mod: "null",
  fix_oom: "null",
  skin_current: "SkinInfo | null",
  skin_upload: "null",
  skin_reset: "null",
  fps_boost: "FpsBoostResult",
  tuning_check_password: "boolean",
  tuning_set_pvp_boost: "PvpBoostResult",
  tuning_list_resourcepacks: "ResourcePackInfo[]",
  tuning_set_resourcepack_enabled: "null",
  tuning_disable_all_resourcepacks: "number",
  tuning_ultra_boost: "UltraBoostResult",
  tuning_set_aikar_flags: "null",
  tuning_revert_ultra_boost: "RevertResult",
  tuning_detect_gpu: "GpuInfo",
  tuning_mega_boost: "MegaBoostResult",
  tuning_set_fast_start: "null",
};

/** Every record's keys, in the back end's order, with their types. */
export const RECORDS: { [N in Exclude<keyof RecordTypes, "CrashIssue">]: Shape<RecordTypes[N]> } = {
  AccountsView: { accounts: "Account[]", active_uuid: "string | null" },
  Account: {
    uuid: "string",
    username: "string",
    mc_access_token: "string?",
    mc_expires_at: "string?",
    ms_refresh_token: "string?",
  },
  AppSettings: {
    default_min_ram_mb: "number",
    default_max_ram_mb: "number",
    java_path: "string | null",
    gc: "string",
    aikar_flags: "boolean",
    fast_start: "boolean",
  },
  CrashAnalysis: { log_path: "string | null", crash_path: "string | null", raw_excerpt: "string", issues: "CrashIssue[]" },
  "CrashIssue:missing_mod": {
    kind: "string",
    mod_id: "string",
    required_version: "string | null?",
    wanted_by: "string | null?",
  },
  "CrashIssue:outdated_mod": {
    kind: "string",
    mod_id: "string",
    required_version: "string | null?",
    current_version: "string | null?",
    wanted_by: "string | null?",
  },
  "CrashIssue:crashing_mod": { kind: "string", mod_id: "string", filename: "string | null?", reason: "string" },
  "CrashIssue:out_of_memory": { kind: "string", current_max_mb: "number | null?" },
  "CrashIssue:unknown": { kind: "string", reason: "string" },
  FpsBoostResult: { installed: "string[]", skipped: "FpsBoostSkip[]" },
  FpsBoostSkip: { mod_id: "string", reason: "string" },
  GpuInfo: { vendor: "string", name: "string", supports_mesh_shaders: "boolean" },
  InstallModArgs: {
    instance_id: "string",
    url: "string",
    filename: "string",
    sha1: "string | null?",
    project_id: "string | null?",
    version_id: "string | null?",
    version_number: "string | null?",
    project_title: "string | null?",
    icon_url: "string | null?",
  },
  InstallModpackArgs: {
    mrpack_url: "string",
    project_id: "string",
    version_id: "string",
    version_number: "string",
    name: "string | null?",
    icon_url: "string | null?",
    sha1: "string | null?",
  },
  InstalledMod: {
    filename: "string",
    size: "number",
    enabled: "boolean",
    project_id: "string | null",
    version_id: "string | null",
    version_number: "string | null",
    project_title: "string | null",
    icon_url: "string | null",
  },
  Instance: {
    id: "string",
    name: "string",
    version_id: "string",
    loader: "string",
    min_ram_mb: "number",
    max_ram_mb: "number",
    created_at: "string",
    last_played: "string | null?",
    modpack: "ModpackRef | null?",
    pvp_boost_enabled: "boolean?",
  },
  JoinServer: { host: "string", port: "number" },
  MegaBoostResult: {
    gpu: "GpuInfo",
    fps_mods: "FpsBoostResult",
    nvidium_installed: "boolean",
    ultra_boost: "UltraBoostResult",
  },
  ModpackRef: {
    project_id: "string",
    version_id: "string",
    version_number: "string",
    name: "string",
    icon_url: "string | null?",
  },
  PvpBoostResult: { disabled: "string[]", enabled: "string[]" },
  ResourcePackInfo: { filename: "string", enabled: "boolean", size: "number" },
  RevertResult: { sodium_deleted: "boolean", options_reset: "boolean", gpu_registry_removed: "boolean" },
  SkinInfo: { url: "string", variant: "string" },
  UltraBoostResult: {
    options_written: "boolean",
    sodium_written: "boolean",
    gpu_registry_set: "boolean",
    aikar_enabled: "boolean",
  },
  UpdateInfo: {
    current_version: "string",
    latest_version: "string",
    download_url: "string",
    notes: "string | null",
    update_available: "boolean",
  },
  VersionEntry: { id: "string", type: "string", url: "string", time: "string?", releaseTime: "string?", sha1: "string" },
};
