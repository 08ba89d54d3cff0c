// How an instance shows in a list: its tile and its name with loader and game version.
import type { Instance } from "../types";
import { firstUpper, gradientForId } from "../util";

/** The instance's tile: its first letter on the gradient of its id. */
export function InstanceIcon(props: { inst: Instance; big?: boolean }) {
  return (
    <div className={props.big ? "instance-icon big" : "instance-icon"} style={{ background: gradientForId(props.inst.id) }}>
      {firstUpper(props.inst.name)}
    </div>
  );
}

/** The instance's name, and under it its loader and game version. */
export function InstanceMeta(props: { inst: Instance }) {
  return (
    <div className="instance-meta-block">
      <div className="instance-name">{props.inst.name}</div>
      <div className="instance-meta">
        {props.inst.loader} · {props.inst.version_id}
      </div>
    </div>
  );
}
