// The Settings page's changes of the settings record.
import type { AppSettings } from "../../types";

/** The settings after the maximum slider moved to v: the minimum never stays above it. */
export function withMaxRam(s: AppSettings, v: number): AppSettings {
  return { ...s, default_max_ram_mb: v, default_min_ram_mb: Math.min(s.default_min_ram_mb, v) };
}

export function withJavaPath(s: AppSettings, text: string): AppSettings {
  const t = text.trim();
  return { ...s, java_path: t === "" ? null : t };
}
