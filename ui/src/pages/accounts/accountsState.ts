// Sign-in status of the Accounts page.

export type SignInStatus = { kind: "idle" } | { kind: "opening" } | { kind: "error"; message: string };

export type SignInAction =
  | { type: "start" }
  | { type: "openFailed"; message: string }
  | { type: "authError"; message: string }
  | { type: "authSuccess" }
  | { type: "dismiss" };

export function signInReducer(status: SignInStatus, action: SignInAction): SignInStatus {
  switch (action.type) {
    case "start":
      return { kind: "opening" };
    case "openFailed":
      return { kind: "error", message: action.message };
    case "authError":
      return { kind: "error", message: action.message };
    case "authSuccess":
      return { kind: "idle" };
    case "dismiss":
      return status.kind === "error" ? { kind: "idle" } : status;
  }
}
