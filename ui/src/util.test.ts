import { describe, expect, it } from "vitest";
import type { Instance } from "./types";
import { colorForId, gbShort, gbText, gradientForId, parseTime, recentInstances, relativeTime } from "./util";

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
});
