// Run states of the Library page's instances, driven by Play and the game's events.
import type { GameExit, InstallProgress, LogLine } from "../types";

export type RunState =
  | { kind: "idle" }
  | { kind: "installing"; stage: string; current: number; total: number }
  | { kind: "running" }
  | { kind: "error"; message: string };

export type RunStates = Record<string, RunState>;

export const LOG_LIMIT = 500;

export type RunAction =
  | { type: "play"; id: string }
  | { type: "launchFailed"; id: string; message: string }
  | { type: "progress"; payload: InstallProgress }
  | { type: "log"; payload: LogLine }
  | { type: "exit"; payload: GameExit };

export const IDLE: RunState = { kind: "idle" };

export function stateOf(states: RunStates, id: string): RunState {
  return states[id] ?? IDLE;
}

export function runReducer(states: RunStates, action: RunAction): RunStates {
  switch (action.type) {
    case "play":
      return { ...states, [action.id]: { kind: "installing", stage: "starting", current: 0, total: 0 } };
    case "launchFailed":
      return { ...states, [action.id]: { kind: "error", message: action.message } };
    case "progress": {
      const p = action.payload;
      // The FPS boost reports under the instance's id too; its stages leave the run state alone.
      if (p.stage.startsWith("fps:")) return states;
      return {
        ...states,
        [p.instance_id]: { kind: "installing", stage: p.stage, current: p.current, total: p.total },
      };
    }
    case "log": {
      const id = action.payload.instance_id;
      if (stateOf(states, id).kind === "running") return states;
      return { ...states, [id]: { kind: "running" } };
    }
    case "exit":
      return { ...states, [action.payload.instance_id]: IDLE };
  }
}

/** Appends a line to the shared log, keeping the last LOG_LIMIT lines. */
export function appendLog(log: LogLine[], line: LogLine): LogLine[] {
  const next = log.length >= LOG_LIMIT ? log.slice(log.length - LOG_LIMIT + 1) : log.slice();
  next.push(line);
  return next;
}
