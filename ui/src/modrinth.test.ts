import { afterEach, describe, expect, it, vi } from "vitest";
import { modrinthGet, modrinthProjects, projectVersionsUrl, searchUrl, userAgent } from "./modrinth";

const ROOT = "https://api.modrinth.com/v2";

function params(url: string): [string, string][] {
  return [...new URL(url).searchParams.entries()];
}

describe("search URL", () => {
  it("encodes parameters in order with form encoding", () => {
    const url = searchUrl("mod", "sodium extra", { loader: "fabric", gameVersion: "1.20.1", categories: ["optimization"] });
    expect(url.startsWith(`${ROOT}/search?query=sodium+extra&limit=30&offset=0&index=relevance&facets=`)).toBe(true);
    expect(url).toContain(
      "facets=" +
        "%5B%5B%22project_type%3Amod%22%5D%2C%5B%22categories%3Afabric%22%5D%2C%5B%22versions%3A1.20.1%22%5D%2C%5B%22categories%3Aoptimization%22%5D%5D",
    );
  });

  it.each([
    ["   ", "follows"],
    ["", "follows"],
    [" a ", "relevance"],
  ])("query %j uses index %s and travels untrimmed", (q, index) => {
    const p = new Map(params(searchUrl("modpack", q)));
    expect(p.get("index")).toBe(index);
    expect(p.get("query")).toBe(q);
  });

  it.each([
    [{}, [["project_type:shader"]]],
    [{ loader: "", gameVersion: null }, [["project_type:shader"]]],
    [{ categories: ["a", "b"], gameVersion: "1.21" }, [["project_type:shader"], ["versions:1.21"], ["categories:a"], ["categories:b"]]],
  ])("facets for %j", (opts, facets) => {
    const p = new Map(params(searchUrl("shader", "x", opts)));
    expect(p.get("facets")).toBe(JSON.stringify(facets));
  });

  it("sends given limit and offset", () => {
    const p = new Map(params(searchUrl("mod", "x", { limit: 10, offset: 20 })));
    expect([p.get("limit"), p.get("offset")]).toEqual(["10", "20"]);
  });
});

describe("project versions URL", () => {
  it.each([
    ["abc", null, null, `${ROOT}/project/abc/version`],
    ["abc", null, "fabric", `${ROOT}/project/abc/version?loaders=%5B%22fabric%22%5D`],
    ["abc", "1.20.1", "quilt", `${ROOT}/project/abc/version?loaders=%5B%22quilt%22%5D&game_versions=%5B%221.20.1%22%5D`],
    ["a/b c", null, null, `${ROOT}/project/a%2Fb%20c/version`],
  ])("%s %s %s", (id, gv, loader, want) => {
    expect(projectVersionsUrl(id, gv, loader)).toBe(want);
  });
});

describe("modrinthGet", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("fails with the full URL and the status", async () => {
    const fetchMock = vi.fn(async () => new Response("nope", { status: 404 }));
    vi.stubGlobal("fetch", fetchMock);
    const url = projectVersionsUrl("x y", "1.21", null);
    await expect(modrinthGet(url)).rejects.toThrow(`${url}: HTTP 404`);
    const [, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(init.headers).toEqual({ "User-Agent": userAgent() });
  });

  it("an empty id list sends nothing", async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    expect(await modrinthProjects([])).toEqual([]);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("keeps the caller's order and duplicates of ids", async () => {
    const fetchMock = vi.fn(async () => new Response("[]", { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    await modrinthProjects(["b", "a", "b"]);
    const [url] = fetchMock.mock.calls[0] as unknown as [string];
    expect(new URL(url).searchParams.get("ids")).toBe('["b","a","b"]');
  });
});

describe("user agent", () => {
  it("names the application, 0.5 and the pack host", () => {
    expect(userAgent()).toBe("example.zarvi.launcher/0.5 (zarvi.example)");
  });
});
