/// <reference types="node" />
import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { errorText } from "./bridge";
import { crashSummary, describeIssue, fixableCount, oomTarget, repairIssue, type CrashIssue } from "./crash";
import type { Instance } from "./types";

const inst = (max_ram_mb: number): Instance => ({
  id: "i1",
  name: "Pack",
  version_id: "1.20.1",
  loader: "fabric",
  min_ram_mb: 1024,
  max_ram_mb,
  created_at: "2026-01-01T00:00:00Z",
});

// An issue of a kind that a newer back end might answer.
const later = (reason?: string) =>
  ({ kind: "wrong_java", ...(reason === undefined ? {} : { reason }) }) as unknown as CrashIssue;

describe("describeIssue", () => {
  it.each<[string, CrashIssue, number, string[], string | null, boolean]>([
    ["missing, wanted by", { kind: "missing_mod", mod_id: "fabric-api", required_version: "1", wanted_by: "modmenu" }, 4096,
      ["🧩", "Fehlende Mod: fabric-api", 'wird von "modmenu" benötigt'], "Installieren", true],
    ["missing, empty wanted_by", { kind: "missing_mod", mod_id: "a", required_version: null, wanted_by: "" }, 4096,
      ["🧩", "Fehlende Mod: a", "wird von einer installierten Mod benötigt"], "Installieren", true],
    ["missing, no wanted_by", { kind: "missing_mod", mod_id: "a" }, 4096,
      ["🧩", "Fehlende Mod: a", "wird von einer installierten Mod benötigt"], "Installieren", true],
    ["outdated", { kind: "outdated_mod", mod_id: "sodium", required_version: "0.5.0", current_version: "0.4.2", wanted_by: "iris" }, 4096,
      ["↑", "Veraltete Mod: sodium", "Hast 0.4.2, gebraucht 0.5.0"], "Updaten", true],
    ["outdated without versions", { kind: "outdated_mod", mod_id: "s", required_version: null }, 4096,
      ["↑", "Veraltete Mod: s", "Hast ?, gebraucht neuere Version"], "Updaten", true],
    ["crashing with a file", { kind: "crashing_mod", mod_id: "x", filename: "x.jar", reason: "Grund" }, 4096,
      ["💥", "Mod stürzt ab: x", "Grund"], "Deaktivieren", true],
    ["crashing without a file", { kind: "crashing_mod", mod_id: "x", filename: null, reason: "Grund" }, 4096,
      ["💥", "Mod stürzt ab: x", "Grund"], "Deaktivieren", false],
    ["crashing with an empty file", { kind: "crashing_mod", mod_id: "x", filename: "", reason: "R" }, 4096,
      ["💥", "Mod stürzt ab: x", "R"], "Deaktivieren", false],
    ["oom 4096", { kind: "out_of_memory", current_max_mb: null }, 4096,
      ["⚡", "Nicht genug RAM", "Erhöht max RAM von 4.0 GB auf 6.0 GB"], "RAM erhöhen", true],
    ["oom 31744", { kind: "out_of_memory" }, 31744,
      ["⚡", "Nicht genug RAM", "Erhöht max RAM von 31.0 GB auf 32.0 GB"], "RAM erhöhen", true],
    ["oom 32768", { kind: "out_of_memory" }, 32768,
      ["⚡", "Nicht genug RAM", "Erhöht max RAM von 32.0 GB auf 32.0 GB"], "RAM erhöhen", true],
    ["unknown", { kind: "unknown", reason: "x".repeat(300) }, 4096,
      ["❓", "Unbekannter Crash", "x".repeat(200)], null, false],
    ["a kind this page does not know, with a reason", later("r"), 4096,
      ["❓", "Unbekannter Crash", "r"], null, false],
    ["a kind this page does not know, without a reason", later(), 4096,
      ["❓", "Unbekannter Crash", ""], null, false],
  ])("%s", (_, issue, max, [icon, title, description], fixLabel, fixOffered) => {
    expect(describeIssue(issue, inst(max))).toEqual({ icon, title, description, fixLabel, fixOffered });
  });

  it("cuts an unknown reason at 200 UTF-16 code units", () => {
    const reason = "😀".repeat(150); // 300 code units
    expect(describeIssue({ kind: "unknown", reason }, inst(4096)).description).toBe(reason.slice(0, 200));
  });
});

describe("crashSummary", () => {
  const u: CrashIssue = { kind: "unknown", reason: "r" };
  const m: CrashIssue = { kind: "missing_mod", mod_id: "a" };
  const c: CrashIssue = { kind: "crashing_mod", mod_id: "a", filename: null, reason: "r" };
  it.each<[CrashIssue[], string, number]>([
    [[], "Konnte das Problem nicht automatisch erkennen.", 0],
    [[u], "1 Problem erkannt", 0],
    [[m], "1 Problem erkannt · 1 davon auto-fixbar", 1],
    [[m, u], "2 Probleme erkannt · 1 davon auto-fixbar", 1],
    [[m, c, u], "3 Probleme erkannt · 2 davon auto-fixbar", 2],
    [[later(), u], "2 Probleme erkannt · 1 davon auto-fixbar", 1],
  ])("%j", (issues, text, k) => {
    expect(crashSummary(issues)).toBe(text);
    expect(fixableCount(issues)).toBe(k);
  });
});

describe("repairIssue", () => {
  const calls: unknown[][] = [];
  const fix = (answer: boolean) => ({
    fixMissingMod: async (...a: unknown[]) => (calls.push(["missing", ...a]), answer),
    fixOutdatedMod: async (...a: unknown[]) => (calls.push(["outdated", ...a]), answer),
    fixCrashingMod: async (...a: unknown[]) => (calls.push(["crashing", ...a]), null),
    fixOom: async (...a: unknown[]) => (calls.push(["oom", ...a]), null),
  });
  const outcome = (p: Promise<void>) => p.then(() => "ok", (e) => errorText(e));

  it.each<[string, CrashIssue, number, boolean, unknown[] | null, string]>([
    ["missing", { kind: "missing_mod", mod_id: "m" }, 4096, true, ["missing", "i1", "m"], "ok"],
    ["missing, not found", { kind: "missing_mod", mod_id: "m" }, 4096, false, ["missing", "i1", "m"],
      'Error: Mod "m" auf Modrinth nicht gefunden'],
    ["outdated, no update", { kind: "outdated_mod", mod_id: "o" }, 4096, false, ["outdated", "i1", "o"],
      'Error: Kein passendes Update für "o" gefunden'],
    ["crashing", { kind: "crashing_mod", mod_id: "c", filename: "c.jar", reason: "r" }, 4096, true,
      ["crashing", "i1", "c.jar"], "ok"],
    ["crashing without file", { kind: "crashing_mod", mod_id: "c", filename: null, reason: "r" }, 4096, true,
      null, "Error: Keine Datei zu deaktivieren gefunden"],
    ["oom 4096", { kind: "out_of_memory" }, 4096, true, ["oom", "i1", 6144], "ok"],
    ["oom 31744", { kind: "out_of_memory" }, 31744, true, ["oom", "i1", 32768], "ok"],
    ["oom 32768", { kind: "out_of_memory" }, 32768, true, ["oom", "i1", 32768], "ok"],
    ["unknown", { kind: "unknown", reason: "r" }, 4096, true, null,
      "Error: Diesen Crash können wir nicht automatisch fixen"],
    ["a kind this page does not know", later("r"), 4096, true, null,
      "Error: Diesen Crash können wir nicht automatisch fixen"],
  ])("%s", async (_, issue, max, answer, call, result) => {
    calls.length = 0;
    expect(await outcome(repairIssue(issue, inst(max), fix(answer)))).toBe(result);
    expect(calls).toEqual(call ? [call] : []);
  });

  it("passes a back-end rejection on as its text", async () => {
    const rejecting = { ...fix(true), fixMissingMod: () => Promise.reject("instance not found: i1") };
    expect(await outcome(repairIssue({ kind: "missing_mod", mod_id: "m" }, inst(4096), rejecting))).toBe(
      "instance not found: i1",
    );
  });

  it("caps the new maximum at 32 GB", () => expect(oomTarget(40000)).toBe(32768));
});

describe("the back end's answers", () => {
  // Every issue in the back end's corpus of crash logs is named by the row of its own kind, with
  // every field that row reads present.
  const corpus = new URL("../../tests/testdata/crash/", import.meta.url);
  const issues: CrashIssue[] = readdirSync(corpus).flatMap((dir) =>
    JSON.parse(readFileSync(new URL(`${dir}/expected.json`, corpus), "utf8")),
  );

  it.each(issues.map((i) => [i.kind, i] as const))("%s", (kind, issue) => {
    const text = describeIssue(issue, inst(4096));
    expect(text.title === "Unbekannter Crash").toBe(kind === "unknown");
    expect(`${text.title} ${text.description}`).not.toContain("undefined");
  });
});
