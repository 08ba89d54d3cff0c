import { OnOffSwitch } from "./OnOffSwitch";
import { TuningSection } from "./TuningSection";

/** The quicker start of the JVM, on or off. */
export function FastStartSection(props: { on: boolean; onSet: (enabled: boolean) => void }) {
  return (
    <TuningSection title="⚡ Schnellstart">
      <p className="muted small">
        Skipped Aikar's <code>AlwaysPreTouch</code> (kostet 3–8s beim Start), aktiviert <code>TieredStopAtLevel=1</code>{" "}
        + <code>Xshare:auto</code>.<b> Spart 5–15 Sekunden bis ins Hauptmenü.</b> Tradeoff: minimal weniger Peak-FPS
        in den ersten 30s — danach JIT-Kompilation komplett.
      </p>
      <OnOffSwitch
        on={props.on}
        states={["AKTIV (schneller Start)", "AUS (Normal-Modus)"]}
        buttons={["⚡ Schnellstart AN", "Schnellstart AUS"]}
        onSet={props.onSet}
      />
    </TuningSection>
  );
}
