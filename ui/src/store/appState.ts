// The page's app-wide state: the run state of every instance, the shared game log and the
// signed-in accounts. It outlives every page, so a game started on the Library page is still
// shown running (and can be stopped) after a look at another page.
import type { AccountsView, LogLine } from "../types";
import { appendLog, runReducer, type RunAction, type RunStates } from "./runState";

export interface AppState {
  runs: RunStates;
  log: LogLine[];
  accounts: AccountsView;
}

export type AppAction = RunAction | { type: "accounts"; view: AccountsView };

export const NO_ACCOUNTS: AccountsView = { accounts: [], active_uuid: null };

export const INITIAL_APP_STATE: AppState = { runs: {}, log: [], accounts: NO_ACCOUNTS };

export function appReducer(state: AppState, action: AppAction): AppState {
  switch (action.type) {
    case "accounts":
      return { ...state, accounts: action.view };
    case "log":
      return { ...state, log: appendLog(state.log, action.payload), runs: runReducer(state.runs, action) };
    default:
      return { ...state, runs: runReducer(state.runs, action) };
  }
}

/** The active account: the first whose uuid is `active_uuid`; none means signed out. */
export function activeAccount(view: AccountsView) {
  return view.accounts.find((a) => a.uuid === view.active_uuid) ?? null;
}

/** Whether a game of this launcher is running now. */
export function anyGameRunning(runs: RunStates): boolean {
  return Object.values(runs).some((r) => r.kind === "running");
}
