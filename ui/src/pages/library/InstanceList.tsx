import { InstanceIcon, InstanceMeta } from "../../components/InstanceLabel";
import { stateOf, type RunStates } from "../../store/runState";
import type { Instance } from "../../types";
import { filterInstances } from "./library";

/** The Library page's list of instances with its search field, or the invitation to make one. */
export function InstanceList(props: {
  instances: Instance[];
  runs: RunStates;
  selection: string | null;
  filter: string;
  onFilter: (text: string) => void;
  onSelect: (id: string) => void;
  onCreate: () => void;
}) {
  const count = props.instances.length;
  return (
    <aside className="instance-list">
      {count > 0 && (
        <input
          className="search-input small library-search"
          type="text"
          placeholder="🔍  Suchen..."
          value={props.filter}
          onChange={(e) => props.onFilter(e.target.value)}
        />
      )}
      {count === 0 ? (
        <div className="empty">
          <div>Noch keine Modpacks.</div>
          <button type="button" className="btn primary" onClick={props.onCreate}>
            Erstes Modpack erstellen
          </button>
        </div>
      ) : (
        filterInstances(props.instances, props.filter).map((inst) => {
          const st = stateOf(props.runs, inst.id);
          return (
            <button
              type="button"
              key={inst.id}
              className={inst.id === props.selection ? "instance-row active" : "instance-row"}
              onClick={() => props.onSelect(inst.id)}
            >
              <InstanceIcon inst={inst} />
              <InstanceMeta inst={inst} />
              {st.kind === "running" && <span className="dot running" title="Läuft" />}
              {st.kind === "installing" && <span className="dot installing" title="Lädt" />}
            </button>
          );
        })
      )}
    </aside>
  );
}
