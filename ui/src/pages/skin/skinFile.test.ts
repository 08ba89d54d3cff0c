import { describe, expect, it } from "vitest";
import { base64Of, sizeError } from "./skinFile";

describe("skin file checks", () => {
  it.each([
    [64, 64, null],
    [64, 32, null],
    [128, 128, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 128×128."],
    [64, 16, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 64×16."],
    [64, 48, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 64×48."],
  ])("%i×%i", (w, h, want) => {
    expect(sizeError(w, h)).toBe(want);
  });

  it("takes the base64 text after the first comma", () => {
    expect(base64Of("data:image/png;base64,iVBOR,w")).toBe("iVBOR,w");
    expect(base64Of("abc")).toBe("abc");
  });
});
