import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText, logFailure, openExternal } from "../../bridge";
import { avatarUrl, endpoints, hostOf, PRODUCT_NAME, profileUrl, safeImageSrc } from "../../config";
import {
  fetchStatus,
  iconSrc,
  isOnline,
  joinTarget,
  latestPlayed,
  motdText,
  playerCounts,
  playerList,
  POLL_MS,
  versionName,
  type ServerStatus,
} from "./serverStatus";
import type { Instance } from "../../types";

type JoinState = "idle" | "launching" | "launched" | "error";

function JoinPicker(props: {
  instances: Instance[];
  selected: Instance;
  onSelect: (id: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const many = props.instances.length > 1;
  return (
    <div className="join-picker">
      <span className="hint small">mit</span>
      <button type="button" className="join-picker-btn" disabled={!many} onClick={() => setOpen((o) => !o)}>
        <span className="join-picker-name">{props.selected.name}</span>
        {many && <span className="join-picker-caret">▾</span>}
      </button>
      {open && many && (
        <div className="join-picker-menu">
          {props.instances.map((inst) => (
            <button
              type="button"
              key={inst.id}
              className={inst.id === props.selected.id ? "join-picker-item active" : "join-picker-item"}
              onClick={() => {
                props.onSelect(inst.id);
                setOpen(false);
              }}
            >
              <span className="join-picker-item-name">{inst.name}</span>
              <span className="hint small">
                {inst.loader} · {inst.version_id}
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function PlayersCard({ status }: { status: ServerStatus | null }) {
  const list = playerList(status);
  const counts = playerCounts(status);
  if (list.length > 0) {
    return (
      <div className="card">
        <h2>Online Spieler ({list.length})</h2>
        <div className="online-grid">
          {list.map((p, i) => {
            const src = p.uuid ? safeImageSrc(avatarUrl(p.uuid, 40)) : null;
            return (
              <a
                key={`${p.uuid}-${i}`}
                className="online-chip"
                href={p.uuid ? profileUrl(p.uuid) : undefined}
                target="_blank"
                rel="noreferrer noopener"
              >
                {src && <img src={src} alt="" width={32} height={32} />}
                <span>{p.name}</span>
              </a>
            );
          })}
        </div>
      </div>
    );
  }
  if (isOnline(status) && (counts?.online ?? 0) > 0) {
    return (
      <div className="card">
        <h2>Online Spieler ({counts?.online})</h2>
        <p className="hint">Server zeigt keine Spielerliste (vermutlich versteckt).</p>
      </div>
    );
  }
  return null;
}

export function ServerPage() {
  const host = endpoints.community_host;
  const [status, setStatus] = useState<ServerStatus | null>(null);
  const [statusError, setStatusError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [copied, setCopied] = useState(false);
  const [instances, setInstances] = useState<Instance[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [join, setJoin] = useState<JoinState>("idle");
  const [joinError, setJoinError] = useState<string | null>(null);
  const timers = useRef<number[]>([]);

  useEffect(() => {
    let alive = true;
    const poll = () => {
      fetchStatus(host).then(
        (s) => {
          if (!alive) return;
          setStatus(s);
          setStatusError(null);
          setLoading(false);
        },
        (err) => {
          if (!alive) return;
          setStatusError(errorText(err));
          setLoading(false);
        },
      );
    };
    poll();
    const timer = window.setInterval(poll, POLL_MS);
    api.listInstances().then(
      (list) => {
        if (!alive || !Array.isArray(list)) return;
        setInstances(list);
        setSelectedId(latestPlayed(list)?.id ?? null);
      },
      logFailure("list_instances"),
    );
    const pending = timers.current;
    return () => {
      alive = false;
      window.clearInterval(timer);
      pending.forEach((t) => window.clearTimeout(t));
    };
  }, [host]);

  const selected = instances.find((i) => i.id === selectedId) ?? null;
  const online = isOnline(status);

  const doJoin = () => {
    if (!selected || join === "launching" || !online) return;
    setJoin("launching");
    setJoinError(null);
    api.launchInstance(selected.id, joinTarget(status, host)).then(
      () => {
        setJoin("launched");
        timers.current.push(window.setTimeout(() => setJoin("idle"), 4000));
      },
      (err) => {
        setJoinError(errorText(err));
        setJoin("error");
      },
    );
  };

  const copy = () => {
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(host))
      .then(() => {
        setCopied(true);
        timers.current.push(window.setTimeout(() => setCopied(false), 1500));
      })
      .catch(() => {});
  };

  const icon = iconSrc(status);
  const iconUrl = icon ? safeImageSrc(icon) : null;
  const motd = motdText(status);
  const version = versionName(status);
  const counts = playerCounts(status);
  const site = endpoints.website;

  let pill = <span className="status-pill offline">● Offline</span>;
  if (loading) pill = <span className="status-pill loading">Lade...</span>;
  else if (online) pill = <span className="status-pill online">● Online</span>;

  return (
    <div className="page server-page">
      <header className="page-header">
        <div>
          <h1>Zarvi Server</h1>
          <p className="hint">Live-Status &amp; Spielerliste</p>
        </div>
        <button type="button" className="btn" onClick={() => openExternal(site).catch(() => {})}>
          🌐 {hostOf(site)} ↗
        </button>
      </header>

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
        <div className="server-banner-join">
          {instances.length === 0 ? (
            <p className="hint small" style={{ textAlign: "right" }}>
              Kein Modpack vorhanden.
              <br />
              Erstell erst eins in der Bibliothek.
            </p>
          ) : (
            <>
              <button
                type="button"
                className="btn primary big join-btn"
                title={selected ? `Startet ${selected.name} und joined direkt` : ""}
                disabled={!selected || join === "launching" || !online}
                onClick={doJoin}
              >
                {join === "launching" ? (
                  <>
                    <span className="spinner" />
                    Starte…
                  </>
                ) : join === "launched" ? (
                  "✓ Gestartet"
                ) : (
                  "🚀 Direkt beitreten"
                )}
              </button>
              {selected && <JoinPicker instances={instances} selected={selected} onSelect={setSelectedId} />}
              {joinError !== null && <p className="hint small join-error">{joinError}</p>}
            </>
          )}
        </div>
      </div>

      {statusError !== null && (
        <div className="error-box">Konnte Server-Status nicht abrufen: {statusError}</div>
      )}
      <PlayersCard status={status} />
    </div>
  );
}
