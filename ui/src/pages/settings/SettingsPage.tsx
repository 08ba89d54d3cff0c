// The Settings page: the defaults for new instances, each change saved at once.
import { useEffect, useState } from "react";
import { api } from "../../api";
import { logFailure } from "../../bridge";
import { PageHeader } from "../../components/PageHeader";
import { useAlive } from "../../hooks/useAlive";
import { useLater } from "../../hooks/useLater";
import { LatestSaver } from "../../settingsSaver";
import type { AppSettings } from "../../types";
import { AboutCard, JavaCard, RamCard } from "./SettingsCards";

export function SettingsPage() {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [saved, setSaved] = useState(false);
  const alive = useAlive();
  const later = useLater();
  const [saver] = useState(
    () =>
      new LatestSaver<AppSettings>(
        (s) => api.saveSettings(s),
        () => {
          if (!alive()) return;
          setSaved(true);
          later(() => alive() && setSaved(false), 1200);
        },
      ),
  );

  useEffect(() => {
    api.getSettings().then((s) => alive() && setSettings(s), logFailure("get_settings"));
  }, [alive]);

  if (!settings) {
    return (
      <div className="page">
        <h1>Einstellungen</h1>
        <p className="hint">Lade...</p>
      </div>
    );
  }

  const change = (next: AppSettings) => {
    setSettings(next);
    saver.submit(next);
  };

  return (
    <div className="page settings-page">
      <PageHeader title="Einstellungen" hint="Standardwerte für neue Modpacks">
        {saved && <span className="saved-pill">✓ gespeichert</span>}
      </PageHeader>
      <RamCard settings={settings} onChange={change} />
      <JavaCard settings={settings} onChange={change} />
      <AboutCard />
    </div>
  );
}
