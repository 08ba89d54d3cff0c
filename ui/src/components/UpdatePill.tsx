import { useEffect, useReducer, useRef, type ReactNode } from "react";
import { api, onEvent } from "../api";
import { useAlive } from "../hooks/useAlive";
import { percentText, pillReducer } from "../updatePill";

export const CHECK_EVERY_MS = 1_800_000;

/**
 * The floating offer of a newer release: checks at once and every 30 minutes. It floats over the
 * window's top right corner among the app's other parts, below the dialogs of the pages.
 */
export function UpdatePill() {
  return usePill();
}

function usePill(): ReactNode {
  const [state, dispatch] = useReducer(pillReducer, { kind: "checking" });
  const applying = useRef(false);
  const alive = useAlive();

  useEffect(() => {
    const check = () =>
      api.checkUpdate().then(
        (answer) => alive() && dispatch({ type: "checked", answer }),
        () => alive() && dispatch({ type: "checkFailed" }),
      );
    check();
    const timer = window.setInterval(check, CHECK_EVERY_MS);
    const off = onEvent("update:progress", (payload) => dispatch({ type: "progress", payload }));
    return () => {
      window.clearInterval(timer);
      off();
    };
  }, [alive]);

  const apply = (url: string) => {
    if (applying.current) return;
    applying.current = true;
    dispatch({ type: "progress", payload: ["download", 0, 0] });
    api.applyUpdate(url).catch(() => {
      applying.current = false;
      dispatch({ type: "applyFailed" });
    });
  };

  switch (state.kind) {
    case "available":
      return (
        <button
          type="button"
          className="update-pill"
          title={state.info.notes ?? ""}
          onClick={() => apply(state.info.download_url)}
        >
          <span className="update-arrow">↓</span>
          Update {state.info.latest_version}
        </button>
      );
    case "downloading":
      return (
        <button type="button" className="update-pill downloading" disabled>
          <span className="spinner" />
          Lädt {state.total > 0 ? percentText(state.received, state.total) : "..."}
        </button>
      );
    case "error":
      return (
        <button type="button" className="update-pill error" onClick={() => dispatch({ type: "dismiss" })}>
          ⚠ Update fehlgeschlagen
        </button>
      );
    default:
      return null;
  }
}
