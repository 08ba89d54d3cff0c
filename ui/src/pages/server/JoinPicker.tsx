import { useState } from "react";
import type { Instance } from "../../types";

/** The instance a join starts; a menu of all instances when there is more than one. */
export function JoinPicker(props: { instances: Instance[]; selected: Instance; onSelect: (id: string) => void }) {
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
