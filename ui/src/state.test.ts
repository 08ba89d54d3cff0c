import { describe, expect, it } from "vitest";
import { signInReducer, type SignInAction, type SignInStatus } from "./accountsState";
import { commitRam } from "./ram";
import { LOG_LIMIT, appendLog, runReducer, stateOf, type RunAction, type RunStates } from "./store/runState";
import { LatestSaver } from "./settingsSaver";
import type { LogLine } from "./types";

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

describe("settings saves", () => {
  it("one save at a time, the latest change wins, each success reported", async () => {
    const started: number[] = [];
    const resolvers: ((ok: boolean) => void)[] = [];
    let saved = 0;
    const saver = new LatestSaver<number>(
      (v) =>
        new Promise((res, rej) => {
          started.push(v);
          resolvers.push((ok) => (ok ? res(null) : rej("disk full")));
        }),
      () => saved++,
    );
    saver.submit(1);
    saver.submit(2);
    saver.submit(3);
    expect(started).toEqual([1]);
    resolvers[0](false);
    await Promise.resolve();
    await Promise.resolve();
    expect(started).toEqual([1, 3]);
    expect(saved).toBe(0);
    saver.submit(4);
    resolvers[1](true);
    await Promise.resolve();
    await Promise.resolve();
    expect(started).toEqual([1, 3, 4]);
    resolvers[2](true);
    await Promise.resolve();
    await Promise.resolve();
    expect(saved).toBe(2);
    saver.submit(5);
    expect(started).toEqual([1, 3, 4, 5]);
  });
});

describe("sign-in status", () => {
  const steps = (actions: SignInAction[]): SignInStatus =>
    actions.reduce(signInReducer, { kind: "idle" } as SignInStatus);
  it.each<[string, SignInAction[], SignInStatus]>([
    ["start opens", [{ type: "start" }], { kind: "opening" }],
    ["open failure", [{ type: "start" }, { type: "openFailed", message: "window failed" }], { kind: "error", message: "window failed" }],
    ["auth error", [{ type: "start" }, { type: "authError", message: "access_denied" }], { kind: "error", message: "access_denied" }],
    ["success idles", [{ type: "start" }, { type: "authSuccess" }], { kind: "idle" }],
    ["ok dismisses", [{ type: "authError", message: "m" }, { type: "dismiss" }], { kind: "idle" }],
    ["late success after OK", [{ type: "authError", message: "m" }, { type: "dismiss" }, { type: "authSuccess" }], { kind: "idle" }],
    ["second request while opening", [{ type: "start" }, { type: "start" }], { kind: "opening" }],
  ])("%s", (_n, actions, want) => expect(steps(actions)).toEqual(want));
});
