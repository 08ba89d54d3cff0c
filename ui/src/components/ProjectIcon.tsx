import { firstLetter, type SearchHit } from "../catalogue";
import { safeImageSrc } from "../config";

/** A catalogue project's icon, or its first letter on a tile when it has none. */
export function ProjectIcon(props: { hit: SearchHit; big?: boolean }) {
  const icon = safeImageSrc(props.hit.icon_url ?? null);
  return (
    <div className={`mod-card-icon${props.big ? " big" : ""}`}>
      {icon ? <img src={icon} alt="" /> : <div className="mod-card-icon-fallback">{firstLetter(props.hit.title)}</div>}
    </div>
  );
}
