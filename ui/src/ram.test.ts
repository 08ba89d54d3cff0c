import { describe, expect, it } from "vitest";
import { commitRam, scaleMaxText, scaleMinText } from "./ram";

describe("RAM commit", () => {
  it.each([
    [{ min: 4096, max: 8192 }, { max: 2048 }, { min: 4096, max: 4096 }],
    [{ min: 1024, max: 4096 }, { max: 6144 }, { min: 1024, max: 6144 }],
    [{ min: 1024, max: 4096 }, { min: 2048 }, { min: 2048, max: 4096 }],
    [{ min: 1536, max: 3072 }, {}, { min: 1536, max: 3072 }],
  ])("local %j released %j", (local, released, want) => {
    expect(commitRam(local, released)).toEqual(want);
  });
});

describe("RAM scale texts", () => {
  it.each([
    [512, 32768, "0.5", "32"],
    [1024, 4608, "1", "5"],
  ])("scale %i..%i", (min, max, l, r) => {
    expect(scaleMinText(min)).toBe(l);
    expect(scaleMaxText(max)).toBe(r);
  });
});
