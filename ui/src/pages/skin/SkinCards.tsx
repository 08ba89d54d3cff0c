// The cards of the Skin page and its list of skin sites.
import { useRef, type DragEvent, type ReactNode } from "react";
import { bodyUrl, endpoints, hostOf, safeImageSrc } from "../../config";
import type { Account } from "../../types";
import type { ChosenSkin } from "./skinFile";
import { useTick } from "./useTick";

/**
 * The account's skin as it is now, bobbing at its tick while it is shown (a signed-out page has
 * nothing to bob), and its reset.
 */
export function CurrentSkinCard(props: {
  account: Account;
  /** The address of the current skin: a new one draws the body again. */
  skinUrl: string;
  variant: string;
  busy: boolean;
  onReset: () => void;
  messages: ReactNode;
}) {
  const tick = useTick();
  const body = safeImageSrc(bodyUrl(props.account.uuid, 300));
  return (
    <div className="skin-card">
      <h3>Aktuell</h3>
      <div className="skin-preview-wrap" style={{ transform: `translateY(${Math.sin(tick / 18) * 3}px)` }}>
        {body && <img key={props.skinUrl} className="skin-body" src={body} alt="Aktueller Skin" />}
      </div>
      <div className="skin-meta">
        <span className="username">{props.account.username}</span>
        <span className={`variant-pill ${props.variant}`}>
          {props.variant === "slim" ? "Slim (Alex)" : "Classic (Steve)"}
        </span>
      </div>
      <button type="button" className="btn ghost" disabled={props.busy} onClick={props.onReset}>
        Auf Default zurücksetzen
      </button>
      {props.messages}
    </div>
  );
}

/** A new skin: a PNG dropped or picked, its model, and the upload. */
export function NewSkinCard(props: {
  chosen: ChosenSkin | null;
  variant: "classic" | "slim";
  busy: boolean;
  onVariant: (variant: "classic" | "slim") => void;
  onFile: (file: File | undefined) => void;
  onUpload: () => void;
  messages: ReactNode;
}) {
  const { chosen } = props;
  const picker = useRef<HTMLInputElement>(null);
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    props.onFile(e.dataTransfer.files[0]);
  };
  const model = (value: "classic" | "slim", name: string, arms: string) => (
    <button
      type="button"
      className={props.variant === value ? "choice-tile variant-btn active" : "choice-tile variant-btn"}
      onClick={() => props.onVariant(value)}
    >
      <strong>{name}</strong>
      <span className="small">{arms}</span>
    </button>
  );
  return (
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
      {props.messages}
      <input
        ref={picker}
        type="file"
        accept="image/png"
        hidden
        onChange={(e) => {
          props.onFile(e.target.files?.[0]);
          e.target.value = "";
        }}
      />
      <div className="variant-toggle">
        {model("classic", "Classic", "Steve · 4px Arme")}
        {model("slim", "Slim", "Alex · 3px Arme")}
      </div>
      {chosen && (
        <div className="small skin-file-name" style={{ textAlign: "center" }}>
          {chosen.name}
        </div>
      )}
      <button type="button" className="btn primary" disabled={!chosen || props.busy} onClick={props.onUpload}>
        {props.busy ? "Lädt hoch..." : "Skin hochladen"}
      </button>
    </div>
  );
}

/** Where skins are found. */
export function SkinSources() {
  const skinSite = endpoints.skin_site;
  const profileSkins = `${endpoints.profile_site}/skins`;
  const gallery = `${endpoints.skin_gallery}/skins/`;
  return (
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
  );
}
