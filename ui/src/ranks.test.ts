import { describe, expect, it } from "vitest";
import { rankForUuid, rankStyle } from "./ranks";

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
