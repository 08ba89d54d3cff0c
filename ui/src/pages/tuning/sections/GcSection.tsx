import { GC_OPTIONS } from "../tuning";
import { TuningSection } from "./TuningSection";

/** The garbage collector of the next launches. */
export function GcSection(props: { gc: string; onChoose: (gc: string) => void }) {
  return (
    <TuningSection title="🗑️ Garbage Collector">
      <p className="muted small">Bestimmt wie Java Speicher aufräumt. Andere Wahl = andere Trade-offs.</p>
      <div className="gc-grid">
        {GC_OPTIONS.map((o) => (
          <button
            type="button"
            key={o.value}
            className={o.value === props.gc ? "gc-option active" : "gc-option"}
            onClick={() => props.onChoose(o.value)}
          >
            <div className="gc-option-label">{o.label}</div>
            <div className="gc-option-sub">{o.sub}</div>
            <div className="gc-option-desc">{o.desc}</div>
          </button>
        ))}
      </div>
    </TuningSection>
  );
}
