import { describe, expect, it } from "vitest";
import type { LogLine } from "../types";
import { LOG_LIMIT, appendLog, runReducer, stateOf, type RunAction, type RunStates } from "./runState";

const progress = (stage: string, current = 1, total = 4): RunAction => ({
  type: "progress",
  payload: { instance_id: "a", stage, current, total },
});
const log: RunAction = { type: "log", payload: { instance_id: "a", stream: "stdout", line: "x" } };
const exit = (code: number | null): RunAction => ({ type: "exit", payload: { instance_id: "a", code } });

function run(actions: RunAction[]): RunStates {
  return actions.reduce(runReducer, {} as RunStates);
}

describe("run states", () => {
  it.each<[string, RunAction[], unknown]>([
    ["idle by default", [], { kind: "idle" }],
    ["play installs from starting", [{ type: "play", id: "a" }], { kind: "installing", stage: "starting", current: 0, total: 0 }],
    ["progress", [{ type: "play", id: "a" }, progress("assets", 3, 9)], { kind: "installing", stage: "assets", current: 3, total: 9 }],
    ["first log line runs", [{ type: "play", id: "a" }, progress("assets"), log], { kind: "running" }],
    ["running back to installing", [log, progress("libraries")], { kind: "installing", stage: "libraries", current: 1, total: 4 }],
    ["exit idles", [log, exit(1)], { kind: "idle" }],
    ["launch failure", [{ type: "play", id: "a" }, { type: "launchFailed", id: "a", message: "no compatible java found" }], { kind: "error", message: "no compatible java found" }],
    ["error to installing on play", [{ type: "launchFailed", id: "a", message: "m" }, { type: "play", id: "a" }], { kind: "installing", stage: "starting", current: 0, total: 0 }],
    ["fps stages leave idle alone", [progress("fps:sodium"), progress("fps:done", 4, 4)], { kind: "idle" }],
    ["fps stages leave running alone", [log, progress("fps:done", 4, 4)], { kind: "running" }],
  ])("%s", (_name, actions, want) => {
    expect(stateOf(run(actions), "a")).toEqual(want);
  });

  it("events change only the instance they name", () => {
    const s = run([{ type: "play", id: "b" }, log]);
    expect(stateOf(s, "b").kind).toBe("installing");
    expect(stateOf(s, "a").kind).toBe("running");
  });

  it("the shared log keeps the last 500 lines across instances", () => {
    let l: LogLine[] = [];
    for (let i = 0; i < LOG_LIMIT; i++) l = appendLog(l, { instance_id: "a", stream: "stdout", line: `a${i}` });
    l = appendLog(l, { instance_id: "b", stream: "stderr", line: "b0" });
    expect(l).toHaveLength(500);
    expect(l[0].line).toBe("a1");
    expect(l[499].line).toBe("b0");
  });
});
