import type { Instance } from "../../../types";
import { TuningSection } from "./TuningSection";

/** The instance that the sections below act on. */
export function InstanceSection(props: { instances: Instance[]; selectedId: string | null; onSelect: (id: string) => void }) {
  return (
    <TuningSection title="Modpack wählen">
      <select className="tuning-select" value={props.selectedId ?? ""} onChange={(e) => props.onSelect(e.target.value)}>
        {props.instances.map((i) => (
          <option key={i.id} value={i.id}>
            {i.name}
          </option>
        ))}
      </select>
    </TuningSection>
  );
}
