import { describe, expect, it } from "vitest";
import { percentText, pillReducer, type PillState } from "./updatePill";

const offer = {
  current_version: "0.9.6",
  latest_version: "0.9.7",
  download_url: "https://dl.example/zarvi",
  notes: null,
  update_available: true,
};

describe("update notice", () => {
  it.each([
    [1, 3, "33%"],
    [1, 2, "50%"],
    [1, 200, "1%"],
    [0, 10, "0%"],
    [199, 200, "100%"],
    [3, 8, "38%"],
    [5_000_000_000, 10_000_000_000, "50%"],
  ])("%i of %i shows %s", (r, t, want) => {
    expect(percentText(r, t)).toBe(want);
  });

  it.each<[string, PillState, Parameters<typeof pillReducer>[1], PillState]>([
    ["an offer", { kind: "checking" }, { type: "checked", answer: offer }, { kind: "available", info: offer }],
    ["no update", { kind: "checking" }, { type: "checked", answer: { ...offer, update_available: false } }, { kind: "up_to_date" }],
    ["an odd answer", { kind: "checking" }, { type: "checked", answer: "x" }, { kind: "up_to_date" }],
    ["a failed check", { kind: "available", info: offer }, { type: "checkFailed" }, { kind: "up_to_date" }],
    ["an answer during a download", { kind: "downloading", received: 5, total: 9 }, { type: "checked", answer: offer }, { kind: "downloading", received: 5, total: 9 }],
    ["a failure during a download", { kind: "downloading", received: 5, total: 9 }, { type: "checkFailed" }, { kind: "downloading", received: 5, total: 9 }],
    ["an answer after an error", { kind: "error" }, { type: "checked", answer: offer }, { kind: "available", info: offer }],
    ["progress", { kind: "up_to_date" }, { type: "progress", payload: ["download", 7, 0] }, { kind: "downloading", received: 7, total: 0 }],
    ["odd progress", { kind: "checking" }, { type: "progress", payload: null }, { kind: "downloading", received: 0, total: 0 }],
    ["a failed apply", { kind: "downloading", received: 0, total: 0 }, { type: "applyFailed" }, { kind: "error" }],
    ["dismissing the error", { kind: "error" }, { type: "dismiss" }, { kind: "up_to_date" }],
  ])("%s", (_, from, action, to) => {
    expect(pillReducer(from, action)).toEqual(to);
  });
});
