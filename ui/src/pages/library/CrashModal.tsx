// The dialog after a crash: the detected issues with their one-click repairs, the log excerpt,
// and a new start.
import { useEffect, useRef, useState } from "react";
import { api, onEvent } from "../../api";
import { errorText, logFailure } from "../../bridge";
import {
  crashSummary,
  describeIssue,
  fixableCount,
  repairIssue,
  type CrashAnalysis,
  type CrashIssue,
} from "../../crash";
import { useAlive } from "../../hooks/useAlive";
import type { Instance } from "../../types";

export interface CrashShown {
  instanceId: string;
  analysis: CrashAnalysis;
  /** Each analysis opens a fresh dialog, replacing one that is open. */
  seq: number;
}

/**
 * The crash dialog of the page that shows it: an abnormal end while the page is shown opens it
 * with the crash analysis (a failed analysis opens nothing). A killed game (no code) and a normal
 * end open nothing.
 */
export function useCrashDialog(): { crash: CrashShown | null; close: () => void } {
  const [crash, setCrash] = useState<CrashShown | null>(null);
  const seq = useRef(0);
  const alive = useAlive();
  useEffect(
    () =>
      onEvent("game:exit", (e) => {
        if (e.code === null || e.code === 0) return;
        api.analyzeCrash(e.instance_id).then((analysis) => {
          if (!alive()) return;
          seq.current += 1;
          setCrash({ instanceId: e.instance_id, analysis, seq: seq.current });
        }, logFailure("analyze_crash"));
      }),
    [alive],
  );
  return { crash, close: () => setCrash(null) };
}

function CrashIssueRow(props: {
  issue: CrashIssue;
  busy: boolean;
  fixed: boolean;
  onFix: () => void;
  instance: Instance;
}) {
  const d = describeIssue(props.issue, props.instance);
  return (
    <div className={props.fixed ? "crash-issue fixed" : "crash-issue"}>
      <div className="crash-issue-icon">{d.icon}</div>
      <div className="crash-issue-body">
        <div className="crash-issue-title">{d.title}</div>
        <div className="crash-issue-desc">{d.description}</div>
      </div>
      {d.fixOffered &&
        (props.fixed ? (
          <span className="tag active">✓ Gefixt</span>
        ) : (
          <button
            type="button"
            className="btn primary small-btn"
            disabled={props.busy}
            onClick={props.onFix}
          >
            {props.busy ? "..." : d.fixLabel}
          </button>
        ))}
    </div>
  );
}

export function CrashModal(props: {
  instance: Instance;
  analysis: CrashAnalysis;
  onClose: () => void;
  onRetry: () => void;
}) {
  const { instance, analysis } = props;
  const issues = analysis.issues;
  // One index: a repair started while another runs takes the mark, and the end of either clears it.
  const [busy, setBusy] = useState<number | null>(null);
  const [fixed, setFixed] = useState<ReadonlySet<number>>(new Set());
  const [error, setError] = useState<string | null>(null);
  const [logOpen, setLogOpen] = useState(false);

  const fixable = fixableCount(issues);
  const allFixed = fixable > 0 && fixed.size >= fixable;

  const repair = (i: number) => {
    setBusy(i);
    setError(null);
    repairIssue(issues[i], instance, api)
      .then(
        () => setFixed((cur) => new Set(cur).add(i)),
        (err) => setError(errorText(err)),
      )
      .finally(() => setBusy(null));
  };

  return (
    <div className="modal-backdrop" onClick={props.onClose}>
      <div className="modal crash-modal" onClick={(e) => e.stopPropagation()}>
        <div className="crash-head">
          <span className="crash-icon">⚠</span>
          <div>
            <h2>Spiel ist abgestürzt</h2>
            <p className="hint">{crashSummary(issues)}</p>
          </div>
        </div>
        {error !== null && <div className="error-box">{error}</div>}
        <div className="crash-issues">
          {issues.length === 0 ? (
            <p className="hint">
              Wir konnten kein bekanntes Muster im Crash-Report erkennen. Schau ins Log für Details.
            </p>
          ) : (
            issues.map((issue, i) => (
              <CrashIssueRow
                key={i}
                issue={issue}
                busy={busy === i}
                fixed={fixed.has(i)}
                onFix={() => repair(i)}
                instance={instance}
              />
            ))
          )}
        </div>
        <button type="button" className="btn ghost small-btn log-toggle" onClick={() => setLogOpen((o) => !o)}>
          {logOpen ? "▾ Log einklappen" : "▸ Log anzeigen"}
        </button>
        {logOpen && <pre className="crash-log">{analysis.raw_excerpt}</pre>}
        <div className="modal-actions">
          <button type="button" className="btn ghost" onClick={props.onClose}>
            Schließen
          </button>
          {allFixed ? (
            <button type="button" className="btn primary big" onClick={props.onRetry}>
              ▶ Erneut starten
            </button>
          ) : (
            <button type="button" className="btn primary" onClick={props.onRetry}>
              Trotzdem nochmal starten
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
