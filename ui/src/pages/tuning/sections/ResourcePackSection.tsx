import { useEffect, useRef, useState } from "react";
import { api } from "../../../api";
import type { Instance, ResourcePackInfo } from "../../../types";
import { DISABLE_ALL_QUESTION, disabledAllText, packSizeText, tuningFailure } from "../tuning";
import { TuningSection } from "./TuningSection";

/** Whether the instance a listing was asked for is still the one chosen. */
interface Choice {
  newest: boolean;
}

/** Reads the instance's packs; `show` gets them only while the choice they were read for stands. */
function listPacks(id: string, choice: Choice, show: (list: ResourcePackInfo[]) => void) {
  return api.tuningListResourcepacks(id).then((list) => {
    if (choice.newest) show(list);
  }, tuningFailure("pack list"));
}

/** The instance's resource packs, each switched on and off, and all off at once. */
export function ResourcePackSection(props: { selectedId: string | null; selected: Instance | null }) {
  const { selectedId, selected } = props;
  const [packs, setPacks] = useState<ResourcePackInfo[]>([]);
  const [loading, setLoading] = useState(false);
  // Another instance shows "Lädt..." until its listing ends.
  const [listedFor, setListedFor] = useState<string | null>(null);
  if (listedFor !== selectedId) {
    setListedFor(selectedId);
    if (selectedId) setLoading(true);
  }

  // Only answers for the instance chosen now count: an answer for one chosen before, or one that
  // lands after the page left, finds its flag down and is dropped.
  const chosen = useRef<Choice>({ newest: false });
  useEffect(() => {
    if (!selectedId) return;
    const choice = { newest: true };
    chosen.current = choice;
    void listPacks(selectedId, choice, setPacks).finally(() => choice.newest && setLoading(false));
    return () => {
      choice.newest = false;
    };
  }, [selectedId]);

  const togglePack = (p: ResourcePackInfo, enabled: boolean) => {
    if (!selected) return;
    const id = selected.id;
    const choice = chosen.current;
    api.tuningSetResourcepackEnabled(id, p.filename, enabled).then(
      () => void listPacks(id, choice, setPacks),
      tuningFailure("tuning_set_resourcepack_enabled"),
    );
  };

  const disableAll = () => {
    if (!selected) return;
    if (!window.confirm(DISABLE_ALL_QUESTION)) return;
    const id = selected.id;
    const choice = chosen.current;
    api.tuningDisableAllResourcepacks(id).then((count) => {
      api.tuningListResourcepacks(id).then(
        (list) => {
          if (choice.newest) setPacks(list);
          window.alert(disabledAllText(count));
        },
        tuningFailure("tuning_list_resourcepacks"),
      );
    }, tuningFailure("tuning_disable_all_resourcepacks"));
  };

  const active = packs.filter((p) => p.enabled).length;
  return (
    <TuningSection title="📦 Resource Packs">
      <p className="muted small">
        Jeder aktive Pack kostet VRAM und Lade-Zeit. Aktiv: <b>{active}</b> / {packs.length}
      </p>
      {active > 5 && (
        <div className="alert error tuning-pack-warn">
          Du hast {active} Packs aktiv. Mehr als 5 hauen ordentlich auf FPS.
        </div>
      )}
      <div className="tuning-buttons tuning-pack-actions">
        <button type="button" className="btn danger ghost" disabled={active === 0} onClick={disableAll}>
          Alle deaktivieren
        </button>
      </div>
      {loading ? (
        <p className="small tuning-msg">Lädt...</p>
      ) : packs.length === 0 ? (
        <p className="small tuning-msg">Keine Resource Packs gefunden.</p>
      ) : (
        <div className="pack-list">
          {packs.map((p, i) => (
            <label key={`${p.filename}-${p.enabled}-${i}`} className={p.enabled ? "pack-row active" : "pack-row inactive"}>
              <input type="checkbox" checked={p.enabled} onChange={(e) => togglePack(p, e.target.checked)} />
              <span className="pack-name" title={p.filename}>
                {p.filename}
              </span>
              <span className="pack-size">{packSizeText(p.size)}</span>
            </label>
          ))}
        </div>
      )}
    </TuningSection>
  );
}
