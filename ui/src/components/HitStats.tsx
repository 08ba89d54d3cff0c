import type { ReactNode } from "react";
import { countText, type SearchHit } from "../catalogue";

/** A catalogue project's download and follow counts, followed by what the caller adds. */
export function HitStats(props: { hit: SearchHit; children?: ReactNode }) {
  return (
    <div className="mod-card-meta">
      <span className="mod-card-stat">⬇ {countText(props.hit.downloads ?? 0)}</span>
      <span className="mod-card-stat">★ {countText(props.hit.follows ?? 0)}</span>
      {props.children}
    </div>
  );
}
