// The installed mods panel of an instance: one row per mod file with its update offer, its
// switch and its remove button.
import { modSizeText } from "../../catalogue";
import { safeImageSrc } from "../../config";
import type { Instance, InstalledMod } from "../../types";
import { useInstalledMods, type Offer } from "./useInstalledMods";

export function InstalledMods(props: { instance: Instance }) {
  const { mods, loading, listError, offers, busy, toggle, remove, update } = useInstalledMods(props.instance);
  if (loading && mods.length === 0) return <div className="hint">Lade Mods...</div>;
  if (listError && mods.length === 0)
    return <div className="hint">Mods konnten nicht geladen werden: {listError}</div>;
  if (mods.length === 0)
    return (
      <div className="hint">
        Keine Mods installiert. Geh zur <strong>Entdecken</strong>-Seite zum Browsen.
      </div>
    );
  return (
    <div className="installed-mods">
      {mods.map((m) => (
        <InstalledModRow
          key={`${m.filename}${m.enabled ? "" : ".disabled"}`}
          mod={m}
          offer={offers.get(m.filename)}
          busy={busy === m.filename}
          onUpdate={() => update(m)}
          onToggle={() => toggle(m)}
          onRemove={() => remove(m.filename)}
        />
      ))}
    </div>
  );
}

function InstalledModRow(props: {
  mod: InstalledMod;
  offer: Offer | undefined;
  busy: boolean;
  onUpdate: () => void;
  onToggle: () => void;
  onRemove: () => void;
}) {
  const { mod: m, offer, busy } = props;
  const icon = safeImageSrc(m.icon_url);
  return (
    <div className={`installed-mod-row${m.enabled ? "" : " disabled"}`}>
      <div className="installed-mod-icon">{icon ? <img src={icon} alt="" /> : "⌬"}</div>
      <div className="installed-mod-info">
        <div className="installed-mod-name">{m.project_title ?? m.filename}</div>
        <div className="hint small mono">
          {m.version_number ?? modSizeText(m.size)}
          {m.enabled ? "" : " · deaktiviert"}
        </div>
      </div>
      <div className="installed-mod-actions">
        {offer && (
          <button
            type="button"
            className="btn primary small-btn mod-update-btn"
            title={`Update auf ${offer.version_number}`}
            disabled={busy}
            onClick={props.onUpdate}
          >
            <span>↑ {offer.version_number}</span>
          </button>
        )}
        <button
          type="button"
          className={`toggle-switch${m.enabled ? " on" : ""}`}
          title={m.enabled ? "Deaktivieren" : "Aktivieren"}
          disabled={busy}
          onClick={props.onToggle}
        >
          <span className="toggle-knob" />
        </button>
        <button type="button" className="btn ghost danger" disabled={busy} onClick={props.onRemove}>
          ✕
        </button>
      </div>
    </div>
  );
}
