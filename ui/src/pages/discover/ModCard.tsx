import { HitStats } from "../../components/HitStats";
import { ProjectIcon } from "../../components/ProjectIcon";
import type { SearchHit } from "../../catalogue";

/** One search hit in the grid; a click opens its project dialog. */
export function ModCard(props: { hit: SearchHit; onOpen: () => void }) {
  const { hit } = props;
  return (
    <button type="button" className="mod-card" onClick={props.onOpen}>
      <ProjectIcon hit={hit} />
      <div className="mod-card-body">
        <div className="mod-card-title">{hit.title}</div>
        <div className="mod-card-desc">{hit.description ?? ""}</div>
        <HitStats hit={hit}>
          <span>by {hit.author ?? ""}</span>
        </HitStats>
      </div>
    </button>
  );
}
