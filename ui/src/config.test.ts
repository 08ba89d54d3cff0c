import { describe, expect, it } from "vitest";
import { readEndpoints, safeImageSrc } from "./config";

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
