import { describe, expect, it } from "vitest";
import type { AppSettings } from "../../types";
import { withJavaPath, withMaxRam } from "./settings";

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
