import { api } from "../../../api";
import type { Instance } from "../../../types";
import { pvpMessage } from "../tuning";
import { OnOffSwitch } from "./OnOffSwitch";
import { TuningSection } from "./TuningSection";
import { useSectionAction } from "./useSectionAction";

/** Switches the mods that cost the most frames off for the instance, and on again. */
export function PvpSection(props: { selected: Instance | null; onDone: () => void }) {
  const { selected } = props;
  const { busy, message, run } = useSectionAction();
  const pvp = (enable: boolean) => {
    if (!selected) return;
    run(() => api.tuningSetPvpBoost(selected.id, enable), (r) => pvpMessage(enable, r), props.onDone);
  };
  return (
    <TuningSection title="⚡ PvP-Boost">
      <p className="muted small">
        Deaktiviert FPS-Killer-Mods (Iris, Essential, WaveyCapes, Continuity) für maximale FPS. Wieder
        einschaltbar, jederzeit.
      </p>
      <OnOffSwitch
        on={selected?.pvp_boost_enabled === true}
        states={["AKTIV (max FPS)", "AUS (alle Mods aktiv)"]}
        buttons={["⚡ Boost AN", "Boost AUS"]}
        held={busy || !selected}
        onSet={pvp}
      />
      {message && <div className="alert ok tuning-msg">{message}</div>}
    </TuningSection>
  );
}
