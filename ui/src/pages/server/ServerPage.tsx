// The Server page: the community server's live status, a direct join and the players online.
import { useState } from "react";
import { logFailure, openExternal } from "../../bridge";
import { endpoints, hostOf } from "../../config";
import { PageHeader } from "../../components/PageHeader";
import { useInstances } from "../../hooks/useInstances";
import { PlayersCard } from "./PlayersCard";
import { ServerBanner } from "./ServerBanner";
import { ServerJoin } from "./ServerJoin";
import { isOnline, latestPlayed } from "./serverStatus";
import { useServerStatus } from "./useServerStatus";

export function ServerPage() {
  const host = endpoints.community_host;
  const site = endpoints.website;
  const { status, error, loading } = useServerStatus(host);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const { instances } = useInstances((list) => setSelectedId(latestPlayed(list)?.id ?? null));
  const selected = instances.find((i) => i.id === selectedId) ?? null;

  return (
    <div className="page server-page">
      <PageHeader title="Zarvi Server" hint="Live-Status & Spielerliste">
        <button type="button" className="btn" onClick={() => openExternal(site).catch(logFailure("open"))}>
          🌐 {hostOf(site)} ↗
        </button>
      </PageHeader>
      <ServerBanner host={host} status={status} loading={loading}>
        <ServerJoin
          host={host}
          status={status}
          online={isOnline(status)}
          instances={instances}
          selected={selected}
          onSelect={setSelectedId}
        />
      </ServerBanner>
      {error !== null && <div className="error-box">Konnte Server-Status nicht abrufen: {error}</div>}
      <PlayersCard status={status} />
    </div>
  );
}
