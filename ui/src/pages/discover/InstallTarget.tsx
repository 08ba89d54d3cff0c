import { InstanceIcon, InstanceMeta } from "../../components/InstanceLabel";
import { safeImageSrc } from "../../config";
import type { Instance } from "../../types";

/** The aside of the Discover page: the instance that installs go into. */
export function InstallTarget(props: { instances: Instance[]; target: string | null; onChoose: (inst: Instance) => void }) {
  return (
    <aside className="discover-aside">
      <div className="discover-aside-title">Installieren in</div>
      {props.instances.length === 0 ? (
        <div className="hint">Erstmal ein Modpack erstellen.</div>
      ) : (
        <div className="discover-instance-list">
          {props.instances.map((inst) => (
            <InstanceRow key={inst.id} inst={inst} active={inst.id === props.target} onClick={() => props.onChoose(inst)} />
          ))}
        </div>
      )}
    </aside>
  );
}

function InstanceRow(props: { inst: Instance; active: boolean; onClick: () => void }) {
  const { inst } = props;
  const icon = safeImageSrc(inst.modpack?.icon_url ?? null);
  return (
    <button type="button" className={`instance-row${props.active ? " active" : ""}`} onClick={props.onClick}>
      {icon ? <img className="instance-icon" src={icon} alt="" /> : <InstanceIcon inst={inst} />}
      <InstanceMeta inst={inst} />
    </button>
  );
}
