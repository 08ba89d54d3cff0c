// The crash analysis as the back end answers it, and the issue table: for each kind, how the
// crash dialog names an issue and repairs it. A new kind is its member of `CrashIssue` and its row.
import type { api } from "./api";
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

/** The repair commands the rows use. */
export type Repairs = Pick<typeof api, "fixMissingMod" | "fixOutdatedMod" | "fixCrashingMod" | "fixOom">;

/** One kind's row: how the dialog names an issue of that kind and repairs it. */
interface IssueRow<I extends CrashIssue> {
  icon: string;
  title(issue: I): string;
  description(issue: I, instance: Instance): string;
  /** The repair button's label; null for a kind without a repair (it is not counted as fixable). */
  fixLabel: string | null;
  /** Whether the row shows the button for this issue, when its kind has a repair (default: yes). */
  offered?(issue: I): boolean;
  /** The repair through the commands; a failure made by the page is an Error with the dialog's text. */
  repair(issue: I, instance: Instance, fix: Repairs): Promise<void>;
}

type Kind = CrashIssue["kind"];

const ISSUES: { [K in Kind]: IssueRow<Extract<CrashIssue, { kind: K }>> } = {
  missing_mod: {
    icon: "🧩",
    title: (i) => `Fehlende Mod: ${i.mod_id}`,
    description: (i) =>
      i.wanted_by ? `wird von "${i.wanted_by}" benötigt` : "wird von einer installierten Mod benötigt",
    fixLabel: "Installieren",
    repair: async (i, instance, fix) => {
      if (!(await fix.fixMissingMod(instance.id, i.mod_id)))
        throw new Error(`Mod "${i.mod_id}" auf Modrinth nicht gefunden`);
    },
  },
  outdated_mod: {
    icon: "↑",
    title: (i) => `Veraltete Mod: ${i.mod_id}`,
    description: (i) => `Hast ${i.current_version ?? "?"}, gebraucht ${i.required_version ?? "neuere Version"}`,
    fixLabel: "Updaten",
    repair: async (i, instance, fix) => {
      if (!(await fix.fixOutdatedMod(instance.id, i.mod_id)))
        throw new Error(`Kein passendes Update für "${i.mod_id}" gefunden`);
    },
  },
  crashing_mod: {
    icon: "💥",
    title: (i) => `Mod stürzt ab: ${i.mod_id}`,
    description: (i) => i.reason,
    fixLabel: "Deaktivieren",
    // Without a file there is no button, yet the issue still counts as fixable: a dialog with such
    // an issue never reaches "everything fixed". That is the dialog's rule, not an oversight.
    offered: (i) => !!i.filename,
    repair: async (i, instance, fix) => {
      if (!i.filename) throw new Error("Keine Datei zu deaktivieren gefunden");
      await fix.fixCrashingMod(instance.id, i.filename);
    },
  },
  out_of_memory: {
    icon: "⚡",
    title: () => "Nicht genug RAM",
    // The instance as the dialog received it: after the repair the text still names the old
    // maximum, since the dialog keeps its texts until it closes.
    description: (_, instance) =>
      `Erhöht max RAM von ${gb(instance.max_ram_mb)} GB auf ${gb(oomTarget(instance.max_ram_mb))} GB`,
    fixLabel: "RAM erhöhen",
    // The back end keeps the larger of this and the instance's minimum.
    repair: async (_, instance, fix) => {
      await fix.fixOom(instance.id, oomTarget(instance.max_ram_mb));
    },
  },
  // Also the row of a kind this page does not know, which may lack a reason.
  unknown: {
    icon: "❓",
    title: () => "Unbekannter Crash",
    // 200 UTF-16 code units, as the dialog counts them: a character outside the BMP may be cut.
    description: (i) => String((i as { reason?: unknown }).reason ?? "").slice(0, 200),
    fixLabel: null,
    repair: async () => {
      throw new Error("Diesen Crash können wir nicht automatisch fixen");
    },
  },
};

const listed = (kind: string): kind is Kind => Object.hasOwn(ISSUES, kind);

/** The row of the issue's kind (the row of `unknown` for a kind this page does not know). */
function rowOf(issue: CrashIssue): IssueRow<CrashIssue> {
  // Each row takes the issues of its own kind, and the kind picks the row.
  return (listed(issue.kind) ? ISSUES[issue.kind] : ISSUES.unknown) as IssueRow<CrashIssue>;
}

export function describeIssue(issue: CrashIssue, instance: Instance): IssueText {
  const row = rowOf(issue);
  return {
    icon: row.icon,
    title: row.title(issue),
    description: row.description(issue, instance),
    fixLabel: row.fixLabel,
    fixOffered: row.fixLabel !== null && (row.offered?.(issue) ?? true),
  };
}

/**
 * Issues that a repair exists for: every kind but `unknown`. A kind this page does not know
 * counts too, although its row offers no button.
 */
export function fixableCount(issues: CrashIssue[]): number {
  return issues.filter((i) => !listed(i.kind) || ISSUES[i.kind].fixLabel !== null).length;
}

/** The header's hint line. */
export function crashSummary(issues: CrashIssue[]): string {
  const n = issues.length;
  if (n === 0) return "Konnte das Problem nicht automatisch erkennen.";
  const k = fixableCount(issues);
  return `${n} Problem${n === 1 ? "" : "e"} erkannt${k > 0 ? ` · ${k} davon auto-fixbar` : ""}`;
}

/** Runs the repair of one issue through the given commands; a page-made failure is an Error. */
export async function repairIssue(issue: CrashIssue, instance: Instance, fix: Repairs): Promise<void> {
  await rowOf(issue).repair(issue, instance, fix);
}
