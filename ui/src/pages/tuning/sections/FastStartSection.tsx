import { TuningSection } from "./TuningSection";

/** The quicker start of the JVM, on or off. */
export function FastStartSection(props: { on: boolean; onSet: (enabled: boolean) => void }) {
  const { on } = props;
  return (
    <TuningSection title="⚡ Schnellstart">
      <p className="muted small">
        Skipped Aikar's <code>AlwaysPreTouch</code> (kostet 3–8s beim Start), aktiviert <code>TieredStopAtLevel=1</code>{" "}
        + <code>Xshare:auto</code>.<b> Spart 5–15 Sekunden bis ins Hauptmenü.</b> Tradeoff: minimal weniger Peak-FPS
        in den ersten 30s — danach JIT-Kompilation komplett.
      </p>
      <div className="pvp-boost-row">
        Status:
        <span className={on ? "pill on" : "pill off"}>{on ? "AKTIV (schneller Start)" : "AUS (Normal-Modus)"}</span>
      </div>
      <div className="tuning-buttons">
        <button type="button" className="btn primary" disabled={on} onClick={() => props.onSet(true)}>
          ⚡ Schnellstart AN
        </button>
        <button type="button" className="btn ghost" disabled={!on} onClick={() => props.onSet(false)}>
          Schnellstart AUS
        </button>
      </div>
    </TuningSection>
  );
}
