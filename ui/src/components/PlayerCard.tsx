import { useEffect, useState, type CSSProperties } from "react";
import { bodyUrl, safeImageSrc } from "../config";
import { useAlive } from "../hooks/useAlive";
import { loadRankMap, rankForUuid, UNRANKED } from "../ranks";
import type { Account } from "../types";

const RANKS_EVERY_MS = 300_000;

function BodyRender({ account }: { account: Account }) {
  const [fallback, setFallback] = useState(false);
  const src = safeImageSrc(bodyUrl(fallback ? account.uuid : account.username, 300));
  if (!src) return null;
  return (
    <img
      src={src}
      alt={account.username}
      onError={() => {
        if (!fallback) setFallback(true);
      }}
    />
  );
}

export function PlayerCard({ account }: { account: Account | null }) {
  const [ranks, setRanks] = useState<Record<string, unknown>>({});
  const alive = useAlive();
  useEffect(() => {
    const load = () =>
      void loadRankMap().then((map) => {
        if (alive() && map) setRanks(map);
      });
    load();
    const timer = window.setInterval(load, RANKS_EVERY_MS);
    return () => window.clearInterval(timer);
  }, [alive]);
  if (!account) return null;
  const style = rankForUuid(ranks, account.uuid);
  const vars = {
    "--rank-color": (style ?? UNRANKED).color,
    "--rank-glow": (style ?? UNRANKED).textGlow,
  } as CSSProperties;
  return (
    <div className="player-card" style={vars}>
      <div className="player-aura" />
      <div className="player-twinkles">
        <span className="twinkle t1" />
        <span className="twinkle t2" />
        <span className="twinkle t3" />
        <span className="twinkle t4" />
      </div>
      {style && (
        <div className="player-rank" style={{ background: style.gradient }}>
          <span className="rank-shimmer" />
          <span>{style.label}</span>
        </div>
      )}
      <div className="player-name">{account.username}</div>
      <div className="player-skin">
        <BodyRender key={account.uuid} account={account} />
      </div>
    </div>
  );
}
