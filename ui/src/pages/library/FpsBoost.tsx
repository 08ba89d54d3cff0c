// The FPS boost of one instance: the Library page's job (useFpsBoost) and its dialog.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import type { FpsBoostResult } from "../../types";

export type FpsBoostState = "running" | "done" | "error";

export interface FpsBoostJob {
  instanceId: string;
  state: FpsBoostState;
  result: FpsBoostResult | null;
  error: string;
}

export function FpsBoostModal(props: {
  state: FpsBoostState;
  result: FpsBoostResult | null;
  error: string;
  onClose: () => void;
}) {
  const running = props.state === "running";
  const r = props.result;
  return (
    <div className="modal-backdrop" onClick={() => !running && props.onClose()}>
      <div className="modal" onClick={(e) => e.stopPropagation()}>
        <h2>⚡ FPS Boost</h2>
        {running && (
          <>
            <p className="muted">Lade Performance-Mods von Modrinth (Sodium, Lithium, FerriteCore, …)</p>
            <div className="progress-bar">
              <div className="progress-fill fps-shimmer" style={{ width: "100%" }} />
            </div>
          </>
        )}
        {props.state === "done" && r && (
          <>
            <div className="fps-result-block">
              <div className="fps-result-title">✅ Installiert ({r.installed.length})</div>
              {r.installed.length === 0 ? (
                <p className="muted">Nichts installiert.</p>
              ) : (
                <ul className="fps-list">
                  {r.installed.map((name, i) => (
                    <li key={i}>{name}</li>
                  ))}
                </ul>
              )}
            </div>
            {r.skipped.length > 0 && (
              <div className="fps-result-block">
                <div className="fps-result-title">⚠️ Übersprungen ({r.skipped.length})</div>
                <ul className="fps-list muted">
                  {r.skipped.map((s, i) => (
                    <li key={i}>
                      <b>{s.mod_id}</b> — {s.reason}
                    </li>
                  ))}
                </ul>
              </div>
            )}
            <p className="muted small">Starte das Modpack neu, damit die Mods aktiv werden.</p>
          </>
        )}
        {props.state === "error" && <div className="alert error">{props.error || "Unbekannter Fehler"}</div>}
        <div className="modal-actions">
          <button type="button" className="btn primary" disabled={running} onClick={props.onClose}>
            {running ? "Läuft..." : "Schließen"}
          </button>
        </div>
      </div>
    </div>
  );
}

/**
 * The Library page's FPS boost: at most one job at a time. `start` runs `fpsBoost` for the
 * instance; an answer that arrives after the job was closed or the page was left is dropped.
 * Closing the dialog removes the job and calls `onClosed`.
 */
export function useFpsBoost(onClosed: () => void) {
  const [job, setJob] = useState<FpsBoostJob | null>(null);
  const current = useRef<FpsBoostJob | null>(null);
  useEffect(
    () => () => {
      current.current = null;
    },
    [],
  );
  const start = useCallback((instanceId: string) => {
    if (current.current?.state === "running") return;
    const mine: FpsBoostJob = { instanceId, state: "running", result: null, error: "" };
    current.current = mine;
    setJob(mine);
    const settle = (next: FpsBoostJob) => {
      if (current.current !== mine) return;
      current.current = next;
      setJob(next);
    };
    api.fpsBoost(instanceId).then(
      (result) => settle({ ...mine, state: "done", result }),
      (err) => settle({ ...mine, state: "error", error: errorText(err) }),
    );
  }, []);
  const close = () => {
    current.current = null;
    setJob(null);
    onClosed();
  };
  const modal = job ? (
    <FpsBoostModal state={job.state} result={job.result} error={job.error} onClose={close} />
  ) : null;
  return { running: job?.state === "running", start, modal };
}

export function FpsBoostButton(props: { disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className="btn fps-btn"
      title="Installiert Sodium/Lithium/FerriteCore etc. von Modrinth"
      disabled={props.disabled}
      onClick={props.onClick}
    >
      ⚡ FPS Boost
    </button>
  );
}
