// The cards of the Settings page.
import { RamSlider } from "../../components/RamSlider";
import { APP_VERSION } from "../../config";
import { RAM_MAX_HIGH, RAM_MAX_LOW, RAM_MIN_LOW } from "../../ram";
import type { AppSettings } from "../../types";
import { withJavaPath, withMaxRam } from "./settings";

interface CardProps {
  settings: AppSettings;
  onChange: (next: AppSettings) => void;
}

export function RamCard({ settings, onChange }: CardProps) {
  return (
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
        onChange={(v) => onChange(withMaxRam(settings, v))}
      />
      <RamSlider
        label="Minimaler RAM"
        subtitle="Wird beim Start sofort reserviert"
        value={settings.default_min_ram_mb}
        min={RAM_MIN_LOW}
        max={settings.default_max_ram_mb}
        onChange={(v) => onChange({ ...settings, default_min_ram_mb: v })}
      />
    </section>
  );
}

export function JavaCard({ settings, onChange }: CardProps) {
  return (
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
          onChange={(e) => onChange(withJavaPath(settings, e.target.value))}
        />
      </label>
    </section>
  );
}

export function AboutCard() {
  return (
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
  );
}
