import { describe, expect, it } from "vitest";
import type { Instance, VersionEntry } from "../../types";
import { filterInstances, filterVersions, selectionAfter } from "./library";

function inst(id: string, over: Partial<Instance> = {}): Instance {
  return { id, name: id, version_id: "1.21", loader: "vanilla", min_ram_mb: 1024, max_ram_mb: 4096, created_at: "", ...over };
}

describe("instance filter", () => {
  it("instance filter: blank lists all, otherwise untrimmed lower-case match", () => {
    const list = [inst("a", { name: "Alpha", loader: "fabric" }), inst("b", { name: "Beta", version_id: "1.20.4" })];
    expect(filterInstances(list, "   ")).toHaveLength(2);
    expect(filterInstances(list, "FAB").map((i) => i.id)).toEqual(["a"]);
    expect(filterInstances(list, " fabric")).toEqual([]);
    expect(filterInstances(list, "1.20").map((i) => i.id)).toEqual(["b"]);
  });
});

describe("selection after a listing", () => {
  const list = [inst("a"), inst("b")];
  it.each([
    ["the jump target when listed", list, "a", "b", "b"],
    ["the current one when the target is not listed", list, "a", "gone", "a"],
    ["the first without either", list, null, null, "a"],
    ["none for an empty list", [], null, "b", null],
  ])("%s", (_, listed, current, target, want) => expect(selectionAfter(listed, current, target)).toBe(want));
});

describe("version filter", () => {
  it("version filter shows at most 200 matching rows", () => {
    const versions: VersionEntry[] = Array.from({ length: 700 }, (_, i) => ({ id: `1.${i}`, type: "release", url: "", sha1: "" }));
    expect(filterVersions(versions, "")).toHaveLength(200);
    expect(filterVersions(versions, "1.20").map((v) => v.id)).toEqual(["1.20", ...Array.from({ length: 10 }, (_, i) => `1.20${i}`)]);
  });
});
