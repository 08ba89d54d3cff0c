import { useState } from "react";
import { api } from "../../../api";
import { errorText } from "../../../bridge";
import { useAlive } from "../../../hooks/useAlive";
import type { Instance } from "../../../types";
import { pvpMessage } from "../tuning";
import { TuningSection } from "./TuningSection";

/** Switches the mods that cost the most frames off for the instance, and on again. */
export function PvpSection(props: { selected: Instance | null; onDone: () => void }) {
  const { selected } = props;
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const alive = useAlive();
  const on = selected?.pvp_boost_enabled === true;

  const pvp = (enable: boolean) => {
    if (!selected) return;
    setBusy(true);
    setMessage(null);
    api
      .tuningSetPvpBoost(selected.id, enable)
      .then(
        (r) => {
          if (!alive()) return;
          setMessage(pvpMessage(enable, r));
          props.onDone();
        },
        (err) => alive() && setMessage(`Fehler: ${errorText(err)}`),
      )
      .finally(() => alive() && setBusy(false));
  };

  return (
    <TuningSection title="⚡ PvP-Boost">
      <p className="muted small">
        Deaktiviert FPS-Killer-Mods (Iris, Essential, WaveyCapes, Continuity) für maximale FPS. Wieder
        einschaltbar, jederzeit.
      </p>
      <div className="pvp-boost-row">
        Status:
        <span className={on ? "pill on" : "pill off"}>{on ? "AKTIV (max FPS)" : "AUS (alle Mods aktiv)"}</span>
      </div>
      <div className="tuning-buttons">
        <button type="button" className="btn primary" disabled={busy || !selected || on} onClick={() => pvp(true)}>
          ⚡ Boost AN
        </button>
        <button type="button" className="btn ghost" disabled={busy || !selected || !on} onClick={() => pvp(false)}>
          Boost AUS
        </button>
      </div>
      {message && <div className="alert ok tuning-msg">{message}</div>}
    </TuningSection>
  );
}
