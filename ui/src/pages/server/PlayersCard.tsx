import { avatarUrl, profileUrl, safeImageSrc } from "../../config";
import { isOnline, playerCounts, playerList, type ServerStatus } from "./serverStatus";

/** The players online: their list when the server gives one, else only their number. */
export function PlayersCard({ status }: { status: ServerStatus | null }) {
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
