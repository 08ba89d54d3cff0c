// The Tuning page once it is unlocked: the performance switches for one chosen instance.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { PageHeader } from "../../components/PageHeader";
import { useAlive } from "../../hooks/useAlive";
import { useInstances } from "../../hooks/useInstances";
import { SaveQueue } from "../../settingsSaver";
import type { AppSettings } from "../../types";
import { FastStartSection } from "./sections/FastStartSection";
import { GcSection } from "./sections/GcSection";
import { InstanceSection } from "./sections/InstanceSection";
import { PvpSection } from "./sections/PvpSection";
import { RamZoneSection } from "./sections/RamZoneSection";
import { ResetSection } from "./sections/ResetSection";
import { ResourcePackSection } from "./sections/ResourcePackSection";
import { tuningFailure } from "./tuning";

export function TuningPanel(props: { onLock: () => void }) {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const alive = useAlive();
  // The settings as last shown: a change builds on it, not on a render's copy.
  const shown = useRef<AppSettings | null>(null);
  const [saves] = useState(() => new SaveQueue());

  const loadSettings = useCallback(() => {
    api.getSettings().then((s) => {
      if (!alive()) return;
      shown.current = s;
      setSettings(s);
    }, tuningFailure("load"));
  }, [alive]);
  useEffect(loadSettings, [loadSettings]);
  const { instances, listed, reload } = useInstances((list) =>
    setSelectedId((cur) => cur ?? (list.length > 0 ? list[0].id : null)),
  );
  // A boost or reset changes the instance and the settings: both are read again.
  const load = () => {
    loadSettings();
    void reload();
  };

  if (!settings || !listed) {
    return (
      <div className="page tuning-page">
        <h1>Tuning</h1>
        <p className="muted">Lädt...</p>
      </div>
    );
  }

  const selected = instances.find((i) => i.id === selectedId) ?? null;
  const change = (next: AppSettings, save: () => Promise<unknown>, key?: string) => {
    shown.current = next;
    setSettings(next);
    saves.submit(save, key);
  };
  const chooseGc = (gc: string) => {
    const next = { ...(shown.current ?? settings), gc };
    change(next, () => api.saveSettings(next).catch(tuningFailure("save_settings")), "settings");
  };
  const setFastStart = (enabled: boolean) => {
    const next = { ...(shown.current ?? settings), fast_start: enabled };
    change(next, () => api.tuningSetFastStart(enabled).catch(tuningFailure("tuning_set_fast_start")));
  };

  return (
    <div className="page tuning-page">
      <PageHeader title="🔒 Tuning">
        <button type="button" className="btn ghost small-btn" onClick={props.onLock}>
          Sperren
        </button>
      </PageHeader>
      <p className="muted">Versteckte Performance-Optionen. Änderungen wirken erst beim nächsten Start.</p>
      <InstanceSection instances={instances} selectedId={selectedId} onSelect={setSelectedId} />
      <ResetSection selected={selected} onDone={load} />
      <PvpSection selected={selected} onDone={load} />
      <FastStartSection on={settings.fast_start} onSet={setFastStart} />
      <GcSection gc={settings.gc} onChoose={chooseGc} />
      <RamZoneSection selected={selected} />
      <ResourcePackSection selectedId={selectedId} selected={selected} />
    </div>
  );
}
