import { describe, expect, it } from "vitest";
import { readEndpoints, safeImageSrc } from "./config";
import { rankForUuid, rankStyle } from "./ranks";
import { colorForId, gbShort, gbText, gradientForId, parseTime, recentInstances, relativeTime } from "./util";
import { scaleMaxText, scaleMinText, withJavaPath, withMaxRam } from "./pages/SettingsPage";
import { filterInstances } from "./pages/LibraryPage";
import { filterVersions } from "./pages/InstanceDialogs";
import type { AppSettings, Instance, VersionEntry } from "./types";

describe("rank styles", () => {
  it.each([
    ["suporter", "Supporter", "#06b6d4", 70],
    ["supporter", "supporter", "#8a90a4", 0],
    ["Owner", "Owner", "#8a90a4", 0],
    ["admin", "Owner", "#ff5d8f", 100],
    ["guest", "Guest", "#6b7280", 10],
    ["toString", "toString", "#8a90a4", 0],
  ])("%s", (key, label, color, priority) => {
    const s = rankStyle(key);
    expect([s.label, s.color, s.priority]).toEqual([label, color, priority]);
  });

  it("looks players up by lower-case uuid and shows admin as owner", () => {
    const ranks = { "abcd-ef": "admin", "ABCD-99": "vip" };
    expect(rankForUuid(ranks, "ABCD-EF")?.label).toBe("Owner");
    expect(rankForUuid(ranks, "abcd-99")).toBeNull();
    expect(rankForUuid(ranks, "none")).toBeNull();
    expect(rankForUuid({ x: "wizard" }, "x")?.gradient).toBe("linear-gradient(135deg, #565d72, #8a90a4)");
  });
});

describe("memory texts", () => {
  it.each([
    [4096, "4"],
    [1536, "1.5"],
    [1000, "1.0"],
    [512, "0.5"],
    [4608, "4.5"],
    [32768, "32"],
  ])("gbText(%i) = %s", (mb, text) => expect(gbText(mb)).toBe(text));

  it.each([
    [4096, "4"],
    [4608, "4.5"],
    [1000, String(1000 / 1024)],
  ])("gbShort(%i) = %s", (mb, text) => expect(gbShort(mb)).toBe(text));

  it.each([
    [512, 32768, "0.5", "32"],
    [1024, 4608, "1", "5"],
  ])("scale %i..%i", (min, max, l, r) => {
    expect(scaleMinText(min)).toBe(l);
    expect(scaleMaxText(max)).toBe(r);
  });
});

describe("id colours", () => {
  it.each([
    ["a", "#06b6d4"],
    ["abc", "#ff5d8f"],
  ])("colorForId(%s)", (id, c) => expect(colorForId(id)).toBe(c));

  it("uses the absolute value of a wrapped negative hash", () => {
    // The hash of this id wraps below zero; a plain remainder of a negative number would be negative.
    let h = 0;
    for (const ch of "zzzzzzzz") h = (Math.imul(h, 31) + ch.charCodeAt(0)) | 0;
    expect(h).toBeLessThan(0);
    const want = ["#ff5d8f", "#06b6d4", "#a78bfa", "#2fd17b", "#f5a93b", "#ef4360"][Math.abs(h) % 6];
    expect(colorForId("zzzzzzzz")).toBe(want);
    expect(gradientForId("a")).toBe("linear-gradient(135deg, #6366f1, #8b5cf6)");
  });
});

describe("relative time", () => {
  const now = Date.parse("2026-01-10T12:00:00Z");
  const ago = (min: number) => new Date(now - min * 60000).toISOString();
  it.each([
    [0.5, "gerade eben"],
    [-10, "gerade eben"],
    [59, "vor 59 min"],
    [60, "vor 1 h"],
    [24 * 60 - 1, "vor 23 h"],
    [24 * 60, "vor 1 Tagen"],
    [48 * 60, "vor 2 Tagen"],
  ])("%f minutes ago", (m, text) => expect(relativeTime(ago(m), now)).toBe(text));

  it("cuts fractions to milliseconds", () => {
    expect(parseTime("2026-01-10T12:00:00.999999999Z")).toBe(now + 999);
  });

  it("reads the back end's nine fraction digits and offsets", () => {
    expect(relativeTime("2026-01-10T11:30:00.123456789Z", now)).toBe("vor 29 min");
    expect(relativeTime("2026-01-10T13:00:00+02:00", now)).toBe("vor 1 h");
  });
});

function inst(id: string, over: Partial<Instance> = {}): Instance {
  return { id, name: id, version_id: "1.21", loader: "vanilla", min_ram_mb: 1024, max_ram_mb: 4096, created_at: "", ...over };
}

describe("lists", () => {
  it("recent: four most recent, never-played left out", () => {
    const list = [1, 2, 3, 4, 5, 6].map((n) => inst(`i${n}`, { last_played: `2026-01-0${n}T10:00:00Z` }));
    list.push(inst("never"), inst("empty", { last_played: "" }));
    expect(recentInstances(list).map((i) => i.id)).toEqual(["i6", "i5", "i4", "i3"]);
  });

  it("instance filter: blank lists all, otherwise untrimmed lower-case match", () => {
    const list = [inst("a", { name: "Alpha", loader: "fabric" }), inst("b", { name: "Beta", version_id: "1.20.4" })];
    expect(filterInstances(list, "   ")).toHaveLength(2);
    expect(filterInstances(list, "FAB").map((i) => i.id)).toEqual(["a"]);
    expect(filterInstances(list, " fabric")).toEqual([]);
    expect(filterInstances(list, "1.20").map((i) => i.id)).toEqual(["b"]);
  });

  it("version filter shows at most 200 matching rows", () => {
    const versions: VersionEntry[] = Array.from({ length: 700 }, (_, i) => ({ id: `1.${i}`, type: "release", url: "", sha1: "" }));
    expect(filterVersions(versions, "")).toHaveLength(200);
    expect(filterVersions(versions, "1.20").map((v) => v.id)).toEqual(["1.20", ...Array.from({ length: 10 }, (_, i) => `1.20${i}`)]);
  });
});

describe("settings changes", () => {
  const s: AppSettings = { default_min_ram_mb: 2048, default_max_ram_mb: 4096, java_path: null, gc: "zgc", aikar_flags: true, fast_start: false };
  it("max below min pulls min down in the same change", () => {
    expect(withMaxRam(s, 1536)).toEqual({ ...s, default_max_ram_mb: 1536, default_min_ram_mb: 1536 });
    expect(withMaxRam(s, 8192)).toEqual({ ...s, default_max_ram_mb: 8192 });
  });
  it.each([
    ["", null],
    ["   ", null],
    ["  /opt/j dk/bin/java  ", "/opt/j dk/bin/java"],
  ])("java path %j", (text, stored) => expect(withJavaPath(s, text).java_path).toBe(stored));
});

describe("endpoints and images", () => {
  const cfg = readEndpoints({ mc_heads: "http://127.0.0.1:9/heads/", bogus: 1, website: 3 });
  it("takes injected string values and keeps defaults for the rest", () => {
    expect(cfg.mc_heads).toBe("http://127.0.0.1:9/heads");
    expect(cfg.website).toBe("https://zarvi.example");
  });
  it.each([
    ["https://cdn.example/x.png", true],
    ["data:image/png;base64,AA", true],
    ["http://cdn.example/x.png", false],
    ["javascript:alert(1)", false],
    ["data:text/html,hi", false],
    ["http://127.0.0.1:9/heads/avatar/u/40", true],
    ["http://127.0.0.1:9/headsx/avatar", false],
    ["", false],
  ])("%s allowed: %s", (src, ok) => expect(safeImageSrc(src, cfg) !== null).toBe(ok));
});
