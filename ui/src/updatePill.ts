// The update notice's states and their changes.

import type { UpdateInfo } from "./types";

export type { UpdateInfo };

export type PillState =
  | { kind: "checking" }
  | { kind: "up_to_date" }
  | { kind: "available"; info: UpdateInfo }
  | { kind: "downloading"; received: number; total: number }
  | { kind: "error" };

export type PillAction =
  | { type: "checked"; answer: unknown }
  | { type: "checkFailed" }
  | { type: "progress"; payload: unknown }
  | { type: "applyFailed" }
  | { type: "dismiss" };

function readInfo(v: unknown): UpdateInfo | null {
  if (!v || typeof v !== "object") return null;
  const o = v as Record<string, unknown>;
  if (o.update_available !== true || typeof o.download_url !== "string") return null;
  return {
    current_version: typeof o.current_version === "string" ? o.current_version : "",
    latest_version: typeof o.latest_version === "string" ? o.latest_version : "",
    download_url: o.download_url,
    notes: typeof o.notes === "string" ? o.notes : null,
    update_available: true,
  };
}

function count(v: unknown): number {
  return typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0;
}

export function pillReducer(state: PillState, action: PillAction): PillState {
  switch (action.type) {
    case "checked":
    case "checkFailed": {
      // A check answer that lands while a download runs would offer the update a second time.
      if (state.kind === "downloading") return state;
      const info = action.type === "checked" ? readInfo(action.answer) : null;
      return info ? { kind: "available", info } : { kind: "up_to_date" };
    }
    case "progress": {
      const p = Array.isArray(action.payload) ? action.payload : [];
      return { kind: "downloading", received: count(p[1]), total: count(p[2]) };
    }
    case "applyFailed":
      return { kind: "error" };
    case "dismiss":
      return state.kind === "error" ? { kind: "up_to_date" } : state;
  }
}

/** received / total × 100 to the nearest whole number, halves up ("33%", "1%"). */
export function percentText(received: number, total: number): string {
  return `${Math.floor((200 * received + total) / (2 * total))}%`;
}
