import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { logFailure } from "../../bridge";
import { RamSlider } from "../../components/RamSlider";
import { APP_VERSION } from "../../config";
import { RAM_MAX_HIGH, RAM_MAX_LOW, RAM_MIN_LOW } from "../../ram";
import { LatestSaver } from "../../settingsSaver";
import type { AppSettings } from "../../types";

/** The settings after the maximum slider moved to v: the minimum never stays above it. */
export function withMaxRam(s: AppSettings, v: number): AppSettings {
  return { ...s, default_max_ram_mb: v, default_min_ram_mb: Math.min(s.default_min_ram_mb, v) };
}

export function withJavaPath(s: AppSettings, text: string): AppSettings {
  const t = text.trim();
  return { ...s, java_path: t === "" ? null : t };
}

export function SettingsPage() {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [saved, setSaved] = useState(false);
  const alive = useRef(true);
  const timers = useRef<number[]>([]);
  const saver = useRef<LatestSaver<AppSettings> | null>(null);
  if (saver.current === null) {
    saver.current = new LatestSaver<AppSettings>(
      (s) => api.saveSettings(s),
      () => {
        if (!alive.current) return;
        setSaved(true);
        timers.current.push(window.setTimeout(() => alive.current && setSaved(false), 1200));
      },
    );
  }

  useEffect(() => {
    alive.current = true;
    api.getSettings().then(
      (s) => alive.current && setSettings(s),
      logFailure("get_settings"),
    );
    return () => {
      alive.current = false;
      timers.current.forEach((t) => window.clearTimeout(t));
    };
  }, []);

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
    saver.current?.submit(next);
  };

  return (
    <div className="page settings-page">
      <header className="page-header">
        <div>
          <h1>Einstellungen</h1>
          <p className="hint">Standardwerte für neue Modpacks</p>
        </div>
        {saved && <span className="saved-pill">✓ gespeichert</span>}
      </header>
      <section className="card">
        <h2>Arbeitsspeicher (RAM)</h2>
        <p className="hint" style={{ marginBottom: 18 }}>
          Wie viel RAM Minecraft maximal benutzen darf. Mehr ist nicht immer besser — der Garbage Collector wird
          träger. Jeder Modpack kann das überschreiben.
        </p>
        <RamSlider
          label="Maximaler RAM"
          subtitle="Empfehlung: 4–8 GB für Vanilla, 6–12 GB für Modpacks"
          value={settings.default_max_ram_mb}
          min={RAM_MAX_LOW}
          max={RAM_MAX_HIGH}
          onChange={(v) => change(withMaxRam(settings, v))}
        />
        <RamSlider
          label="Minimaler RAM"
          subtitle="Wird beim Start sofort reserviert"
          value={settings.default_min_ram_mb}
          min={RAM_MIN_LOW}
          max={settings.default_max_ram_mb}
          onChange={(v) => change({ ...settings, default_min_ram_mb: v })}
        />
      </section>
      <section className="card">
        <h2>Java</h2>
        <p className="hint" style={{ marginBottom: 14 }}>
          Standardmäßig wird Java automatisch im System gesucht (JAVA_HOME, PATH, /usr/lib/jvm).
        </p>
        <label className="field">
          <span>Eigener Java-Pfad (optional)</span>
          <input
            type="text"
            placeholder="z.B. /usr/lib/jvm/java-21-openjdk-amd64/bin/java"
            value={settings.java_path ?? ""}
            onChange={(e) => change(withJavaPath(settings, e.target.value))}
          />
        </label>
      </section>
      <section className="card">
        <h2>Über</h2>
        <div className="about-grid">
          <div>
            <div className="hint">Version</div>
            <div className="mono">v{APP_VERSION}</div>
          </div>
          <div>
            <div className="hint">Build</div>
            <div className="mono">linux-x86_64</div>
          </div>
          <div>
            <div className="hint">Daten-Ordner</div>
            <div className="mono small">~/.local/share/ZarviLauncher</div>
          </div>
        </div>
      </section>
    </div>
  );
}
