// Records the page receives from the back end and the records it sends inside the arguments
// (snake-case keys as the back end writes and reads them). contract.ts holds each against the
// back end's field lists (contract.json).

export type Loader = "vanilla" | "fabric" | "forge" | "quilt" | "neoforge";

export interface ModpackRef {
  project_id: string;
  version_id: string;
  version_number: string;
  name: string;
  icon_url?: string | null;
}

export interface Instance {
  id: string;
  name: string;
  version_id: string;
  loader: Loader;
  min_ram_mb: number;
  max_ram_mb: number;
  created_at: string;
  last_played?: string | null;
  modpack?: ModpackRef | null;
  pvp_boost_enabled?: boolean;
}

export interface Account {
  uuid: string;
  username: string;
  mc_access_token?: string;
  mc_expires_at?: string;
  ms_refresh_token?: string;
}

export interface AccountsView {
  accounts: Account[];
  active_uuid: string | null;
}

export interface VersionEntry {
  id: string;
  type: string;
  url: string;
  time?: string;
  // Spelled as in the game's version manifest, unlike the snake-case keys around it.
  releaseTime?: string;
  sha1: string;
}

export interface AppSettings {
  default_min_ram_mb: number;
  default_max_ram_mb: number;
  java_path: string | null;
  gc: string;
  aikar_flags: boolean;
  fast_start: boolean;
}

export interface InstallProgress {
  instance_id: string;
  stage: string;
  current: number;
  total: number;
}

export interface LogLine {
  instance_id: string;
  stream: string;
  line: string;
}

export interface GameExit {
  instance_id: string;
  code: number | null;
}

export interface JoinServer {
  host: string;
  port: number;
}

export interface FpsBoostSkip {
  mod_id: string;
  reason: string;
}

export interface FpsBoostResult {
  installed: string[];
  skipped: FpsBoostSkip[];
}

export interface PvpBoostResult {
  disabled: string[];
  enabled: string[];
}

export interface RevertResult {
  sodium_deleted: boolean;
  options_reset: boolean;
  gpu_registry_removed: boolean;
}

export interface ResourcePackInfo {
  filename: string;
  enabled: boolean;
  size: number;
}

export interface InstalledMod {
  filename: string;
  size: number;
  enabled: boolean;
  project_id: string | null;
  version_id: string | null;
  version_number: string | null;
  project_title: string | null;
  icon_url: string | null;
}

export interface UpdateInfo {
  current_version: string;
  latest_version: string;
  download_url: string;
  notes: string | null;
  update_available: boolean;
}

export interface SkinInfo {
  url: string;
  variant: string;
}

export interface GpuInfo {
  vendor: string;
  name: string;
  supports_mesh_shaders: boolean;
}

export interface UltraBoostResult {
  options_written: boolean;
  sodium_written: boolean;
  gpu_registry_set: boolean;
  aikar_enabled: boolean;
}

export interface MegaBoostResult {
  gpu: GpuInfo;
  fps_mods: FpsBoostResult;
  nvidium_installed: boolean;
  ultra_boost: UltraBoostResult;
}

/** The `args` of install_mod; the origin is stored only when project, version and number are all given. */
export interface InstallModArgs {
  instance_id: string;
  url: string;
  filename: string;
  sha1?: string | null;
  project_id?: string | null;
  version_id?: string | null;
  version_number?: string | null;
  project_title?: string | null;
  icon_url?: string | null;
}

/** The `args` of install_modpack; `sha1`, the pack file's digest, is a key of the object form only. */
export interface InstallModpackArgs {
  mrpack_url: string;
  project_id: string;
  version_id: string;
  version_number: string;
  name?: string | null;
  icon_url?: string | null;
  sha1?: string | null;
}
