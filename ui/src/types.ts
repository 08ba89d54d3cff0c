// Records the page receives from the back end (snake-case keys as the back end writes them).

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
