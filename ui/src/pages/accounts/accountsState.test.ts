import { describe, expect, it } from "vitest";
import { signInReducer, type SignInAction, type SignInStatus } from "./accountsState";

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
