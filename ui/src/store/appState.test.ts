import { describe, expect, it } from "vitest";
import { INITIAL_APP_STATE, activeAccount, anyGameRunning, appReducer, type AppAction } from "./appState";

const STEVE = { uuid: "u1", username: "Steve" };
const line = (id: string, text: string): AppAction => ({ type: "log", payload: { instance_id: id, stream: "stdout", line: text } });

describe("app state", () => {
  it("a log line is kept and marks its instance running; the exit idles it and keeps the log", () => {
    const s = [{ type: "play", id: "a" } as AppAction, line("a", "one"), line("b", "two")].reduce(appReducer, INITIAL_APP_STATE);
    expect(s.log.map((l) => l.line)).toEqual(["one", "two"]);
    expect(s.runs.a).toEqual({ kind: "running" });
    expect(anyGameRunning(s.runs)).toBe(true);
    const exits: AppAction[] = [
      { type: "exit", payload: { instance_id: "a", code: 0 } },
      { type: "exit", payload: { instance_id: "b", code: null } },
    ];
    const after = exits.reduce(appReducer, s);
    expect(after.runs.a).toEqual({ kind: "idle" });
    expect(anyGameRunning(after.runs)).toBe(false);
    expect(after.log).toBe(s.log);
  });

  it.each([
    ["the listed active account", { accounts: [STEVE], active_uuid: "u1" }, STEVE],
    ["an active uuid that names no account", { accounts: [STEVE], active_uuid: "u2" }, null],
    ["no active uuid", { accounts: [STEVE], active_uuid: null }, null],
  ])("active account: %s", (_name, view, want) => {
    const s = appReducer(INITIAL_APP_STATE, { type: "accounts", view });
    expect(activeAccount(s.accounts)).toEqual(want);
  });
});
