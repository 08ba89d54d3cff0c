import { useEffect, useRef, useState, type DragEvent } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { bodyUrl, endpoints, hostOf, safeImageSrc } from "../../config";
import { ambientStill } from "../../idle";
import { checkSkinFile, type ChosenSkin } from "./skinFile";
import { activeAccount } from "../../store/appState";
import { useAppStore } from "../../store/AppStore";

interface SkinInfo {
  url: string;
  variant: string;
}

function readSkinInfo(v: unknown): SkinInfo | null {
  if (!v || typeof v !== "object") return null;
  const o = v as Record<string, unknown>;
  return { url: typeof o.url === "string" ? o.url : "", variant: o.variant === "slim" ? "slim" : "classic" };
}

const TICK_MS = 60;

/**
 * A tick counter that runs while the page is shown and the page's ambient motion plays: it holds
 * still while the window is unfocused or hidden or a game runs, and while the window rests
 * (idle.ts).
 */
function useTick(): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    let timer: number | null = null;
    const sync = () => {
      const still = document.hidden || ambientStill(document.documentElement.classList);
      if (still && timer !== null) {
        window.clearInterval(timer);
        timer = null;
      } else if (!still && timer === null) {
        timer = window.setInterval(() => setTick((t) => t + 1), TICK_MS);
      }
    };
    sync();
    const watch = new MutationObserver(sync);
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    document.addEventListener("visibilitychange", sync);
    return () => {
      watch.disconnect();
      document.removeEventListener("visibilitychange", sync);
      if (timer !== null) window.clearInterval(timer);
    };
  }, []);
  return tick;
}

export function SkinPage() {
  const { state: app } = useAppStore();
  const account = activeAccount(app.accounts);
  const uuid = account?.uuid ?? null;
  const [current, setCurrent] = useState<SkinInfo | null>(null);
  const [chosen, setChosen] = useState<ChosenSkin | null>(null);
  const [variant, setVariant] = useState<"classic" | "slim">("classic");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  // Where the texts stand: beside the drop zone for the file check and the upload, under the
  // reset button for the reset, so that they appear where the player acted.
  const [messagesAt, setMessagesAt] = useState<"new" | "current">("new");
  const tick = useTick();
  const picker = useRef<HTMLInputElement>(null);
  // The account whose answers may still land; answers for any other are dropped.
  const live = useRef<string | null>(null);

  useEffect(() => {
    live.current = uuid;
    setCurrent(null);
    setChosen(null);
    setError(null);
    setSuccess(null);
    if (!uuid) return;
    api.skinCurrent(uuid).then(
      (v) => {
        if (live.current !== uuid) return;
        const info = readSkinInfo(v);
        setCurrent(info);
        if (info) setVariant(info.variant === "slim" ? "slim" : "classic");
      },
      logFailure("skin_current"),
    );
    return () => {
      live.current = null;
    };
  }, [uuid]);

  const refresh = async (forUuid: string) => {
    const v = await api.skinCurrent(forUuid);
    if (live.current === forUuid) setCurrent(readSkinInfo(v));
  };

  const check = (file: File | undefined) => {
    if (!file) return;
    const forUuid = uuid;
    void checkSkinFile(file).then((r) => {
      if (live.current !== forUuid) return;
      setMessagesAt("new");
      if (!r.ok) {
        setError(r.error);
        return;
      }
      setError(null);
      setSuccess(null);
      setChosen(r.file);
    });
  };

  const upload = async () => {
    if (!uuid || !chosen || busy) return;
    setBusy(true);
    setMessagesAt("new");
    setError(null);
    setSuccess(null);
    try {
      await api.skinUpload(uuid, variant, chosen.base64);
      if (live.current !== uuid) return;
      setSuccess("Skin hochgeladen! Bis Mojang ihn überall ausspielt kann es 1-2 Min dauern.");
      setChosen(null);
      await refresh(uuid);
    } catch (err) {
      if (live.current === uuid) setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const reset = async () => {
    if (!uuid || busy) return;
    if (!window.confirm("Skin wirklich auf Default (Steve) zurücksetzen?")) return;
    setBusy(true);
    setMessagesAt("current");
    setError(null);
    setSuccess(null);
    try {
      await api.skinReset(uuid);
      if (live.current !== uuid) return;
      setSuccess("Skin auf Default zurückgesetzt.");
      await refresh(uuid);
    } catch (err) {
      if (live.current === uuid) setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  if (!account) {
    return (
      <div className="page">
        <h1>Skin</h1>
        <div className="empty-state">Du musst eingeloggt sein um deinen Skin zu ändern.</div>
      </div>
    );
  }

  const body = safeImageSrc(bodyUrl(account.uuid, 300));
  const shownVariant = current?.variant ?? "classic";
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    check(e.dataTransfer.files[0]);
  };
  const messages = (
    <>
      {error !== null && <div className="alert error">{error}</div>}
      {success !== null && <div className="alert ok">{success}</div>}
    </>
  );
  const skinSite = endpoints.skin_site;
  const profileSkins = `${endpoints.profile_site}/skins`;
  const gallery = `${endpoints.skin_gallery}/skins/`;

  return (
    <div className="page skin-page">
      <h1>Skin</h1>
      <p className="muted">Lade einen Skin direkt zu Mojang hoch. Funktioniert für alle Microsoft-Accounts.</p>
      <div className="skin-grid">
        <div className="skin-card">
          <h3>Aktuell</h3>
          <div className="skin-preview-wrap" style={{ transform: `translateY(${Math.sin(tick / 18) * 3}px)` }}>
            {body && <img key={current?.url ?? ""} className="skin-body" src={body} alt="Aktueller Skin" />}
          </div>
          <div className="skin-meta">
            <span className="username">{account.username}</span>
            <span className={`variant-pill ${shownVariant}`}>
              {shownVariant === "slim" ? "Slim (Alex)" : "Classic (Steve)"}
            </span>
          </div>
          <button type="button" className="btn ghost" disabled={busy} onClick={() => void reset()}>
            Auf Default zurücksetzen
          </button>
          {messagesAt === "current" && messages}
        </div>
        <div className="skin-card">
          <h3>Neuer Skin</h3>
          <div
            className={chosen ? "skin-drop has-file" : "skin-drop"}
            role="button"
            tabIndex={0}
            onClick={() => picker.current?.click()}
            onKeyDown={(e) => {
              if (e.key === "Enter" || e.key === " ") picker.current?.click();
            }}
            onDragOver={(e) => e.preventDefault()}
            onDrop={onDrop}
          >
            {chosen ? (
              <img className="skin-flat" src={chosen.dataUrl} alt="Vorschau" />
            ) : (
              <div className="skin-drop-hint">
                <div className="skin-drop-icon">📥</div>
                PNG hierher ziehen
                <br />
                oder klicken
                <div className="muted small">64×64 oder 64×32</div>
              </div>
            )}
          </div>
          {messagesAt === "new" && messages}
          <input
            ref={picker}
            type="file"
            accept="image/png"
            hidden
            onChange={(e) => {
              check(e.target.files?.[0]);
              e.target.value = "";
            }}
          />
          <div className="variant-toggle">
            <button
              type="button"
              className={variant === "classic" ? "choice-tile variant-btn active" : "choice-tile variant-btn"}
              onClick={() => setVariant("classic")}
            >
              <strong>Classic</strong>
              <span className="small">Steve · 4px Arme</span>
            </button>
            <button
              type="button"
              className={variant === "slim" ? "choice-tile variant-btn active" : "choice-tile variant-btn"}
              onClick={() => setVariant("slim")}
            >
              <strong>Slim</strong>
              <span className="small">Alex · 3px Arme</span>
            </button>
          </div>
          {chosen && (
            <div className="small skin-file-name" style={{ textAlign: "center" }}>
              {chosen.name}
            </div>
          )}
          <button type="button" className="btn primary" disabled={!chosen || busy} onClick={() => void upload()}>
            {busy ? "Lädt hoch..." : "Skin hochladen"}
          </button>
        </div>
      </div>
      <details className="skin-info">
        <summary>Wo finde ich Skins?</summary>
        <ul>
          <li>
            <a href={skinSite} target="_blank" rel="noreferrer noopener">
              {hostOf(skinSite)}
            </a>
          </li>
          <li>
            <a href={profileSkins} target="_blank" rel="noreferrer noopener">
              {hostOf(endpoints.profile_site)}/skins
            </a>
          </li>
          <li>
            <a href={gallery} target="_blank" rel="noreferrer noopener">
              {hostOf(endpoints.skin_gallery)}/skins
            </a>
          </li>
        </ul>
        <p className="muted small">
          Skins werden direkt bei Mojang gespeichert und in allen Versionen / auf allen Servern verwendet.
        </p>
      </details>
    </div>
  );
}
