// The crash analysis as the back end answers it, and how the crash dialog names each issue.
import type { Instance } from "./types";

export type CrashIssue =
  | { kind: "missing_mod"; mod_id: string; required_version?: string | null; wanted_by?: string | null }
  | {
      kind: "outdated_mod";
      mod_id: string;
      required_version?: string | null;
      current_version?: string | null;
      wanted_by?: string | null;
    }
  | { kind: "crashing_mod"; mod_id: string; filename?: string | null; reason: string }
  | { kind: "out_of_memory"; current_max_mb?: number | null }
  | { kind: "unknown"; reason: string };

export interface CrashAnalysis {
  log_path: string | null;
  crash_path: string | null;
  raw_excerpt: string;
  issues: CrashIssue[];
}

export interface IssueText {
  icon: string;
  title: string;
  description: string;
  fixLabel: string | null;
  fixOffered: boolean;
}

const gb = (mb: number) => (mb / 1024).toFixed(1);

/** The largest memory the out-of-memory repair asks for, in MB. */
export const OOM_CAP_MB = 32768;

/** The maximum memory the out-of-memory repair sends for an instance. */
export function oomTarget(maxRamMb: number): number {
  return Math.min(OOM_CAP_MB, maxRamMb + 2048);
}

export function describeIssue(issue: CrashIssue, instance: Instance): IssueText {
  switch (issue.kind) {
    case "missing_mod":
      return {
        icon: "🧩",
        title: `Fehlende Mod: ${issue.mod_id}`,
        description: issue.wanted_by
          ? `wird von "${issue.wanted_by}" benötigt`
          : "wird von einer installierten Mod benötigt",
        fixLabel: "Installieren",
        fixOffered: true,
      };
    case "outdated_mod":
      return {
        icon: "↑",
        title: `Veraltete Mod: ${issue.mod_id}`,
        description: `Hast ${issue.current_version ?? "?"}, gebraucht ${issue.required_version ?? "neuere Version"}`,
        fixLabel: "Updaten",
        fixOffered: true,
      };
    case "crashing_mod":
      return {
        icon: "💥",
        title: `Mod stürzt ab: ${issue.mod_id}`,
        description: issue.reason,
        fixLabel: "Deaktivieren",
        fixOffered: !!issue.filename,
      };
    case "out_of_memory":
      return {
        icon: "⚡",
        title: "Nicht genug RAM",
        description: `Erhöht max RAM von ${gb(instance.max_ram_mb)} GB auf ${gb(oomTarget(instance.max_ram_mb))} GB`,
        fixLabel: "RAM erhöhen",
        fixOffered: true,
      };
    default:
      return {
        icon: "❓",
        title: "Unbekannter Crash",
        description: String((issue as { reason?: unknown }).reason ?? "").slice(0, 200),
        fixLabel: null,
        fixOffered: false,
      };
  }
}

/** Issues that a repair exists for (every kind but `unknown`). */
export function fixableCount(issues: CrashIssue[]): number {
  return issues.filter((i) => i.kind !== "unknown").length;
}

/** The header's hint line. */
export function crashSummary(issues: CrashIssue[]): string {
  const n = issues.length;
  if (n === 0) return "Konnte das Problem nicht automatisch erkennen.";
  const k = fixableCount(issues);
  return `${n} Problem${n === 1 ? "" : "e"} erkannt${k > 0 ? ` · ${k} davon auto-fixbar` : ""}`;
}

/** Runs the repair of one issue through the given commands; a page-made failure is an Error. */
export async function repairIssue(
  issue: CrashIssue,
  instance: Instance,
  fix: {
    fixMissingMod: (id: string, modId: string) => Promise<boolean>;
    fixOutdatedMod: (id: string, modId: string) => Promise<boolean>;
    fixCrashingMod: (id: string, filename: string) => Promise<null>;
    fixOom: (id: string, newMaxRamMb: number) => Promise<null>;
  },
): Promise<void> {
  switch (issue.kind) {
    case "missing_mod":
      if (!(await fix.fixMissingMod(instance.id, issue.mod_id)))
        throw new Error(`Mod "${issue.mod_id}" auf Modrinth nicht gefunden`);
      return;
    case "outdated_mod":
      if (!(await fix.fixOutdatedMod(instance.id, issue.mod_id)))
        throw new Error(`Kein passendes Update für "${issue.mod_id}" gefunden`);
      return;
    case "crashing_mod":
      if (!issue.filename) throw new Error("Keine Datei zu deaktivieren gefunden");
      await fix.fixCrashingMod(instance.id, issue.filename);
      return;
    case "out_of_memory":
      await fix.fixOom(instance.id, oomTarget(instance.max_ram_mb));
      return;
    default:
      throw new Error("Diesen Crash können wir nicht automatisch fixen");
  }
}
