import { describe, expect, it } from "vitest";
import {
  chipsFor,
  chosenFile,
  countText,
  dependencyHint,
  modSizeText,
  readHits,
  readVersions,
  requiredDependencies,
  versionLine,
  type CatalogueVersion,
} from "./catalogue";

describe("countText", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.0k"],
    [1049, "1.0k"],
    [1050, "1.1k"],
    [999_949, "999.9k"],
    [999_950, "1000.0k"],
    [1_000_000, "1.0M"],
    [1_500_000, "1.5M"],
    [1_250_000, "1.3M"],
    [123_456_789, "123.5M"],
  ])("%d reads %s", (n, text) => expect(countText(n)).toBe(text));
});

describe("modSizeText", () => {
  it.each([
    [0, "0 B"],
    [1000, "1000 B"],
    [1001, "1.0 KB"],
    [1_000_000, "976.6 KB"],
    [1_000_001, "1.0 MB"],
    [5_242_880, "5.0 MB"],
  ])("%d bytes read %s", (n, text) => expect(modSizeText(n)).toBe(text));
});

const version = (over: Partial<CatalogueVersion>): CatalogueVersion => ({
  id: "v",
  project_id: "p",
  version_number: "1.0",
  ...over,
});

describe("versions", () => {
  it("chooses the primary file, else the first, else none", () => {
    const a = { url: "https://x/a.jar", filename: "a.jar" };
    const b = { url: "https://x/b.jar", filename: "b.jar", primary: true };
    expect(chosenFile(version({ files: [a, b] }))).toBe(b);
    expect(chosenFile(version({ files: [a, { ...b, primary: false }] }))).toBe(a);
    expect(chosenFile(version({ files: [] }))).toBeNull();
    expect(chosenFile(version({ files: null }))).toBeNull();
    expect(chosenFile(version({ files: [null as never, { filename: "x" } as never] }))).toBeNull();
  });

  it("counts only required dependencies", () => {
    const v = version({
      dependencies: [
        { project_id: "a", dependency_type: "required" },
        { project_id: "b", dependency_type: "optional" },
        { version_id: "c", dependency_type: "incompatible" },
        { dependency_type: "required" },
      ],
    });
    expect(requiredDependencies(v)).toHaveLength(2);
    expect(dependencyHint(1)).toBe("+ 1 Abhängigkeit werden mitinstalliert");
    expect(dependencyHint(2)).toBe("+ 2 Abhängigkeiten werden mitinstalliert");
  });

  it("writes the version line", () => {
    expect(versionLine(version({ loaders: ["fabric", "quilt"], game_versions: ["1.20.1", "1.20", "1.19.4", "1.19"] }))).toBe(
      "1.0 · fabric, quilt · MC 1.20.1, 1.20, 1.19.4",
    );
    expect(versionLine(version({ loaders: [], game_versions: null }))).toBe("1.0 · — · MC ");
  });
});

describe("catalogue answers that lack fields", () => {
  it.each([null, "nope", 5, {}, { hits: null }, { hits: "x" }])("a search answer %j gives no hits", (a) => {
    expect(readHits(a)).toEqual([]);
  });

  it("keeps only hits and versions that can be shown", () => {
    expect(readHits({ hits: [null, { project_id: "a" }, { project_id: "b", title: "B" }] })).toHaveLength(1);
    expect(readVersions([{ id: "v" }, null, { id: "v", project_id: "p", version_number: "1" }])).toHaveLength(1);
    expect(readVersions({ error: "x" })).toEqual([]);
  });

  it("shows a tab's categories in the answer's order", () => {
    const tags = [
      { name: "optimization", project_type: "mod", header: "categories" },
      { name: "fabric", project_type: "mod", header: "loaders" },
      { name: "realistic", project_type: "shader", header: "categories" },
      { name: "adventure", project_type: "mod", header: "categories" },
    ];
    expect(chipsFor(tags, "mod")).toEqual(["optimization", "adventure"]);
    expect(chipsFor(null, "mod")).toEqual([]);
  });
});
