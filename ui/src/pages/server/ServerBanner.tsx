import { useState, type ReactNode } from "react";
import { logFailure } from "../../bridge";
import { PRODUCT_NAME, safeImageSrc } from "../../config";
import { useLater } from "../../hooks/useLater";
import { iconSrc, isOnline, motdText, playerCounts, versionName, type ServerStatus } from "./serverStatus";

/**
 * The server's banner: its icon, address and state, the message of the day, the address to copy,
 * version and player count; `children` is the join column at its right end.
 */
export function ServerBanner(props: { host: string; status: ServerStatus | null; loading: boolean; children: ReactNode }) {
  const { host, status } = props;
  const [copied, setCopied] = useState(false);
  const later = useLater();
  const copy = () => {
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(host))
      .then(() => {
        setCopied(true);
        later(() => setCopied(false), 1500);
      })
      .catch(logFailure("clipboard"));
  };

  const icon = iconSrc(status);
  const iconUrl = icon ? safeImageSrc(icon) : null;
  const motd = motdText(status);
  const version = versionName(status);
  const counts = playerCounts(status);
  let pill = <span className="status-pill offline">● Offline</span>;
  if (props.loading) pill = <span className="status-pill loading">Lade...</span>;
  else if (isOnline(status)) pill = <span className="status-pill online">● Online</span>;

  return (
    <div className="server-banner">
      {iconUrl ? (
        <img className="server-banner-icon" src={iconUrl} alt="" />
      ) : (
        <div className="server-banner-icon placeholder">{PRODUCT_NAME.charAt(0)}</div>
      )}
      <div className="server-banner-body">
        <div className="server-banner-row">
          <h2 className="server-banner-name">{host}</h2>
          {pill}
        </div>
        {motd !== null && <p className="server-motd">{motd}</p>}
        <div className="server-meta">
          <button type="button" className="copy-ip" onClick={copy}>
            <span className="mono">{host}</span>
            <span className="copy-indicator">{copied ? "✓ kopiert" : "kopieren"}</span>
          </button>
          {version !== null && <span className="server-meta-item">MC {version}</span>}
          {counts && (
            <span className="server-meta-item">
              {counts.online ?? "?"} / {counts.max ?? "?"} Spieler
            </span>
          )}
        </div>
      </div>
      {props.children}
    </div>
  );
}
