import { api } from "../../../api";
import type { Instance } from "../../../types";
import { RESET_QUESTION, resetMessage } from "../tuning";
import { TuningSection } from "./TuningSection";
import { useSectionAction } from "./useSectionAction";

/** Undoes every optimisation of the old ultra boost for the instance, after a question. */
export function ResetSection(props: { selected: Instance | null; onDone: () => void }) {
  const { selected } = props;
  const { busy, message, run } = useSectionAction();
  const reset = () => {
    if (!selected) return;
    if (!window.confirm(RESET_QUESTION)) return;
    run(() => api.tuningRevertUltraBoost(selected.id), resetMessage, props.onDone);
  };
  return (
    <TuningSection title="🔄 Performance-Reset">
      <p className="muted small">
        Setzt alle Optimierungen vom alten Ultra-Boost zurück (options.txt, Sodium, Mods, JVM, NVIDIA-Hint).
        <b> Wenn dein FPS schlechter wurde nach Ultra-Boost: hier klicken.</b>
      </p>
      <button type="button" className="btn tuning-reset-btn" disabled={busy || !selected} onClick={reset}>
        {busy ? "Setze zurück..." : "🔄 ALLES ZURÜCKSETZEN"}
      </button>
      {message && <div className="alert ok tuning-msg">{message}</div>}
    </TuningSection>
  );
}
