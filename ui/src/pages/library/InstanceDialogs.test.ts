import { describe, expect, it } from "vitest";
import type { VersionEntry } from "../../types";
import { filterVersions } from "./InstanceDialogs";

describe("version filter", () => {
  it("version filter shows at most 200 matching rows", () => {
    const versions: VersionEntry[] = Array.from({ length: 700 }, (_, i) => ({ id: `1.${i}`, type: "release", url: "", sha1: "" }));
    expect(filterVersions(versions, "")).toHaveLength(200);
    expect(filterVersions(versions, "1.20").map((v) => v.id)).toEqual(["1.20", ...Array.from({ length: 10 }, (_, i) => `1.20${i}`)]);
  });
});
