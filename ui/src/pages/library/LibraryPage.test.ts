import { describe, expect, it } from "vitest";
import type { Instance } from "../../types";
import { filterInstances } from "./LibraryPage";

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
