import { useState, type CSSProperties, type ReactNode } from "react";
import { logFailure, openExternal } from "../bridge";
import { APP_VERSION, PRODUCT_NAME, avatarUrl, endpoints, hostOf, safeImageSrc } from "../config";
import { useLater } from "../hooks/useLater";
import type { Account } from "../types";
import { PAGES, type PageKey } from "../pages";

function NavButton(props: {
  label: string;
  icon: ReactNode;
  accent: string;
  active: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={props.active ? "nav-btn active" : "nav-btn"}
      style={{ "--nav-accent": props.accent } as CSSProperties}
      onClick={props.onClick}
    >
      <span className="nav-icon">{props.icon}</span>
      <span className="nav-label">{props.label}</span>
    </button>
  );
}

export function ServerBox() {
  const [copied, setCopied] = useState(false);
  const later = useLater();
  const copy = () => {
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(endpoints.community_host))
      .then(() => {
        setCopied(true);
        later(() => setCopied(false), 1200);
      })
      .catch(logFailure("clipboard"));
  };
  return (
    <button type="button" className="server-box" title="IP kopieren" onClick={copy}>
      <div className="server-box-pulse">
        <span className="server-dot" />
      </div>
      <div className="server-box-text">
        <div className="server-box-label">Server</div>
        <div className="server-box-ip">{endpoints.community_host}</div>
      </div>
      <div className="server-box-action">{copied ? "✓" : "⧉"}</div>
    </button>
  );
}

function AccountTag({ account }: { account: Account | null }) {
  if (!account) {
    return (
      <div className="account-tag">
        <div className="hint">Nicht eingeloggt</div>
      </div>
    );
  }
  const src = safeImageSrc(avatarUrl(account.uuid, 40));
  return (
    <div className="account-tag">
      {src && (
        <img src={src} alt="" width={36} height={36} />
      )}
      <div>
        <div className="username">{account.username}</div>
        <div className="hint">Microsoft</div>
      </div>
    </div>
  );
}

export function Sidebar(props: {
  page: PageKey;
  onPage: (key: PageKey) => void;
  account: Account | null;
}) {
  const site = endpoints.website;
  return (
    <aside className="sidebar">
      <div className="brand">
        <span className="brand-dot" />
        <div>
          <div>{PRODUCT_NAME}</div>
          <div className="brand-version">v{APP_VERSION}</div>
        </div>
      </div>
      <nav>
        {PAGES.map((p) => (
          <NavButton
            key={p.key}
            label={p.label}
            icon={p.icon}
            accent={p.accent}
            active={props.page === p.key}
            onClick={() => props.onPage(p.key)}
          />
        ))}
      </nav>
      <a
        className="server-site-link"
        href={site}
        title={site}
        onClick={(e) => {
          e.preventDefault();
          openExternal(site).catch(logFailure("open"));
        }}
      >
        <span className="globe">🌐</span>
        <span>{hostOf(site)}</span>
        <span className="ext">↗</span>
      </a>
      <ServerBox />
      <AccountTag account={props.account} />
    </aside>
  );
}
