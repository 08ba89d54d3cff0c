// The Tuning page: a code form until the back end confirms the access code, then the panel of
// performance switches for one chosen instance.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import { SaveQueue } from "../../settingsSaver";
import {
  DISABLE_ALL_QUESTION,
  GC_OPTIONS,
  RESET_QUESTION,
  UNLOCK_KEY,
  disabledAllText,
  packSizeText,
  pvpMessage,
  ramMarkerPercent,
  ramZone,
  resetMessage,
} from "./tuning";
import type { AppSettings, Instance, ResourcePackInfo } from "../../types";

function storedUnlock(): boolean {
  try {
    return window.sessionStorage.getItem(UNLOCK_KEY) === "yes";
  } catch {
    return false;
  }
}

export function TuningPage() {
  const [unlocked, setUnlocked] = useState(storedUnlock);
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const unlock = () => {
    setError(null);
    setChecking(true);
    api.tuningCheckPassword(code).then(
      (ok) => {
        if (!alive.current) return;
        setChecking(false);
        if (!ok) {
          setError("Falsches Passwort");
          return;
        }
        window.sessionStorage.setItem(UNLOCK_KEY, "yes");
        setUnlocked(true);
      },
      (err) => {
        if (!alive.current) return;
        setChecking(false);
        setError(errorText(err));
      },
    );
  };

  if (unlocked) {
    return (
      <TuningPanel
        onLock={() => {
          window.sessionStorage.removeItem(UNLOCK_KEY);
          setUnlocked(false);
        }}
      />
    );
  }
  return (
    <div className="page tuning-page">
      <div className="tuning-lock">
        <div className="lock-icon">🔒</div>
        <h2>Tuning — gesperrt</h2>
        <p className="muted">Dieser Bereich ist passwortgeschützt.</p>
        <input
          type="password"
          placeholder="Passwort"
          autoFocus
          value={code}
          onChange={(e) => setCode(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !checking) unlock();
          }}
        />
        {error && <div className="alert error">{error}</div>}
        <button type="button" className="btn primary" disabled={checking || code === ""} onClick={unlock}>
          {checking ? "Prüfe..." : "Entsperren"}
        </button>
      </div>
    </div>
  );
}

function TuningPanel(props: { onLock: () => void }) {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [instances, setInstances] = useState<Instance[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [packs, setPacks] = useState<ResourcePackInfo[]>([]);
  const [packsLoading, setPacksLoading] = useState(false);
  const [pvpBusy, setPvpBusy] = useState(false);
  const [pvpMsg, setPvpMsg] = useState<string | null>(null);
  const [resetBusy, setResetBusy] = useState(false);
  const [resetMsg, setResetMsg] = useState<string | null>(null);
  const alive = useRef(true);
  const shown = useRef<AppSettings | null>(null);
  const saves = useRef(new SaveQueue());

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(() => {
    Promise.all([api.getSettings(), api.listInstances()]).then(
      ([s, list]) => {
        if (!alive.current) return;
        shown.current = s;
        setSettings(s);
        setInstances(list);
        setSelectedId((cur) => cur ?? (list.length > 0 ? list[0].id : null));
      },
      (err) => console.warn("tuning: load failed:", errorText(err)),
    );
  }, []);
  useEffect(load, [load]);

  const loadPacks = useCallback((id: string) => {
    api.tuningListResourcepacks(id).then(
      (list) => alive.current && setPacks(list),
      (err) => console.warn("tuning: pack list failed:", errorText(err)),
    );
  }, []);
  useEffect(() => {
    if (!selectedId) return;
    setPacksLoading(true);
    api
      .tuningListResourcepacks(selectedId)
      .then(
        (list) => alive.current && setPacks(list),
        (err) => console.warn("tuning: pack list failed:", errorText(err)),
      )
      .finally(() => alive.current && setPacksLoading(false));
  }, [selectedId]);

  if (!settings) {
    return (
      <div className="page tuning-page">
        <h1>Tuning</h1>
        <p className="muted">Lädt...</p>
      </div>
    );
  }

  const selected = instances.find((i) => i.id === selectedId) ?? null;
  const logFailure = (what: string) => (err: unknown) => console.warn(`tuning: ${what} failed:`, errorText(err));

  const chooseGc = (gc: string) => {
    const next = { ...(shown.current ?? settings), gc };
    shown.current = next;
    setSettings(next);
    saves.current.submit(() => api.saveSettings(next).catch(logFailure("save_settings")), "settings");
  };
  const setFastStart = (enabled: boolean) => {
    const next = { ...(shown.current ?? settings), fast_start: enabled };
    shown.current = next;
    setSettings(next);
    saves.current.submit(() => api.tuningSetFastStart(enabled).catch(logFailure("tuning_set_fast_start")));
  };

  const pvp = (enable: boolean) => {
    if (!selected) return;
    setPvpBusy(true);
    setPvpMsg(null);
    api
      .tuningSetPvpBoost(selected.id, enable)
      .then(
        (r) => {
          if (!alive.current) return;
          setPvpMsg(pvpMessage(enable, r));
          load();
        },
        (err) => alive.current && setPvpMsg(`Fehler: ${errorText(err)}`),
      )
      .finally(() => alive.current && setPvpBusy(false));
  };

  const reset = () => {
    if (!selected) return;
    if (!window.confirm(RESET_QUESTION)) return;
    setResetBusy(true);
    setResetMsg(null);
    api
      .tuningRevertUltraBoost(selected.id)
      .then(
        (r) => {
          if (!alive.current) return;
          setResetMsg(resetMessage(r));
          load();
        },
        (err) => alive.current && setResetMsg(`Fehler: ${errorText(err)}`),
      )
      .finally(() => alive.current && setResetBusy(false));
  };

  const togglePack = (p: ResourcePackInfo, enabled: boolean) => {
    if (!selected) return;
    const id = selected.id;
    api.tuningSetResourcepackEnabled(id, p.filename, enabled).then(
      () => loadPacks(id),
      logFailure("tuning_set_resourcepack_enabled"),
    );
  };

  const disableAll = () => {
    if (!selected) return;
    if (!window.confirm(DISABLE_ALL_QUESTION)) return;
    const id = selected.id;
    api.tuningDisableAllResourcepacks(id).then((count) => {
      api.tuningListResourcepacks(id).then(
        (list) => {
          if (alive.current) setPacks(list);
          window.alert(disabledAllText(count));
        },
        logFailure("tuning_list_resourcepacks"),
      );
    }, logFailure("tuning_disable_all_resourcepacks"));
  };

  const maxMb = selected?.max_ram_mb ?? 0;
  const zone = ramZone(maxMb / 1024);
  const gbRounded = Math.round(maxMb / 1024);
  const activePacks = packs.filter((p) => p.enabled).length;
  const pvpOn = selected?.pvp_boost_enabled === true;

  return (
    <div className="page tuning-page">
      <header className="page-header">
        <h1>🔒 Tuning</h1>
        <button type="button" className="btn ghost small-btn" onClick={props.onLock}>
          Sperren
        </button>
      </header>
      <p className="muted">Versteckte Performance-Optionen. Änderungen wirken erst beim nächsten Start.</p>

      <section className="tuning-section">
        <div className="tuning-section-title">Modpack wählen</div>
        <select
          className="tuning-select"
          value={selectedId ?? ""}
          onChange={(e) => setSelectedId(e.target.value)}
        >
          {instances.map((i) => (
            <option key={i.id} value={i.id}>
              {i.name}
            </option>
          ))}
        </select>
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">🔄 Performance-Reset</div>
        <p className="muted small">
          Setzt alle Optimierungen vom alten Ultra-Boost zurück (options.txt, Sodium, Mods, JVM, NVIDIA-Hint).
          <b> Wenn dein FPS schlechter wurde nach Ultra-Boost: hier klicken.</b>
        </p>
        <button
          type="button"
          className="btn tuning-reset-btn"
          disabled={resetBusy || !selected}
          onClick={reset}
        >
          {resetBusy ? "Setze zurück..." : "🔄 ALLES ZURÜCKSETZEN"}
        </button>
        {resetMsg && <div className="alert ok tuning-msg">{resetMsg}</div>}
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">⚡ PvP-Boost</div>
        <p className="muted small">
          Deaktiviert FPS-Killer-Mods (Iris, Essential, WaveyCapes, Continuity) für maximale FPS. Wieder
          einschaltbar, jederzeit.
        </p>
        <div className="pvp-boost-row">
          Status:
          <span className={pvpOn ? "pill on" : "pill off"}>{pvpOn ? "AKTIV (max FPS)" : "AUS (alle Mods aktiv)"}</span>
        </div>
        <div className="tuning-buttons">
          <button type="button" className="btn primary" disabled={pvpBusy || !selected || pvpOn} onClick={() => pvp(true)}>
            ⚡ Boost AN
          </button>
          <button type="button" className="btn ghost" disabled={pvpBusy || !selected || !pvpOn} onClick={() => pvp(false)}>
            Boost AUS
          </button>
        </div>
        {pvpMsg && <div className="alert ok tuning-msg">{pvpMsg}</div>}
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">⚡ Schnellstart</div>
        <p className="muted small">
          Skipped Aikar's <code>AlwaysPreTouch</code> (kostet 3–8s beim Start), aktiviert <code>TieredStopAtLevel=1</code>{" "}
          + <code>Xshare:auto</code>.<b> Spart 5–15 Sekunden bis ins Hauptmenü.</b> Tradeoff: minimal weniger Peak-FPS
          in den ersten 30s — danach JIT-Kompilation komplett.
        </p>
        <div className="pvp-boost-row">
          Status:
          <span className={settings.fast_start ? "pill on" : "pill off"}>
            {settings.fast_start ? "AKTIV (schneller Start)" : "AUS (Normal-Modus)"}
          </span>
        </div>
        <div className="tuning-buttons">
          <button type="button" className="btn primary" disabled={settings.fast_start} onClick={() => setFastStart(true)}>
            ⚡ Schnellstart AN
          </button>
          <button type="button" className="btn ghost" disabled={!settings.fast_start} onClick={() => setFastStart(false)}>
            Schnellstart AUS
          </button>
        </div>
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">🗑️ Garbage Collector</div>
        <p className="muted small">Bestimmt wie Java Speicher aufräumt. Andere Wahl = andere Trade-offs.</p>
        <div className="gc-grid">
          {GC_OPTIONS.map((o) => (
            <button
              type="button"
              key={o.value}
              className={o.value === settings.gc ? "gc-option active" : "gc-option"}
              onClick={() => chooseGc(o.value)}
            >
              <div className="gc-option-label">{o.label}</div>
              <div className="gc-option-sub">{o.sub}</div>
              <div className="gc-option-desc">{o.desc}</div>
            </button>
          ))}
        </div>
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">💾 RAM-Zonen</div>
        <p className="muted small">
          Dein aktuelles Setup für <b>{selected ? selected.name : "—"}</b>: <b>{gbRounded} GB max</b>
        </p>
        <div className={`ram-zone-badge zone-${zone.key}`}>{zone.label}</div>
        <p className="small ram-zone-advice">{zone.advice}</p>
        <div className="ram-zone-bar">
          <div className="ram-zone-fill ram-green" style={{ width: "25%" }} />
          <div className="ram-zone-fill ram-yellow" style={{ width: "25%" }} />
          <div className="ram-zone-fill ram-red" style={{ width: "50%" }} />
          {selected && (
            <div
              className="ram-zone-marker"
              style={{ left: `${ramMarkerPercent(maxMb)}%` }}
              title={`${gbRounded} GB`}
            />
          )}
        </div>
        <div className="ram-zone-labels">
          <span>0</span>
          <span>8 GB</span>
          <span>16 GB</span>
          <span>32 GB</span>
        </div>
        <p className="muted small tuning-msg">Im Modpack-Tab via "RAM" Slider änderbar.</p>
      </section>

      <section className="tuning-section">
        <div className="tuning-section-title">📦 Resource Packs</div>
        <p className="muted small">
          Jeder aktive Pack kostet VRAM und Lade-Zeit. Aktiv: <b>{activePacks}</b> / {packs.length}
        </p>
        {activePacks > 5 && (
          <div className="alert error tuning-pack-warn">
            Du hast {activePacks} Packs aktiv. Mehr als 5 hauen ordentlich auf FPS.
          </div>
        )}
        <div className="tuning-buttons tuning-pack-actions">
          <button type="button" className="btn danger ghost" disabled={activePacks === 0} onClick={disableAll}>
            Alle deaktivieren
          </button>
        </div>
        {packsLoading ? (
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
      </section>
    </div>
  );
}
