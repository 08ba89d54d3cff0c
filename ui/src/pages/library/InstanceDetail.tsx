// The selected instance on the Library page: its head with the play button, its settings and
// actions, its mods and its log.
import type { ReactNode } from "react";
import { InstanceIcon } from "../../components/InstanceLabel";
import type { RunState } from "../../store/runState";
import type { Instance, LogLine } from "../../types";
import { gbShort } from "../../util";
import { InstalledMods } from "./InstalledMods";
import { LoaderPicker } from "./LoaderTabs";
import { LogPane } from "./LogPane";
import { RamEditor } from "./RamEditor";

export function InstanceDetail(props: {
  inst: Instance;
  state: RunState;
  log: LogLine[];
  /** Changes when a dialog that may have changed the mods closes: the mods panel lists anew. */
  dialogsClosed: number;
  onPlay: () => void;
  onStop: () => void;
  onOpenFolder: () => void;
  onDelete: () => void;
  onChanged: () => void;
  onOpenDiscover: () => void;
  fpsButton: ReactNode;
}) {
  const { inst, state } = props;
  const lines = props.log.filter((l) => l.instance_id === inst.id);
  return (
    <>
      <div className="detail-head">
        <div className="detail-title">
          <InstanceIcon inst={inst} big />
          <div>
            <h2>{inst.name}</h2>
            <p className="hint">
              {inst.loader} · Minecraft {inst.version_id} · {gbShort(inst.max_ram_mb)} GB RAM
            </p>
          </div>
        </div>
        <div className="actions">
          <PlayButton state={state} onPlay={props.onPlay} onStop={props.onStop} />
        </div>
      </div>
      {state.kind === "error" && (
        <div className="error-box">
          <div>
            <strong>Fehler:</strong> {state.message}
          </div>
        </div>
      )}
      {state.kind === "installing" && state.total > 0 && (
        <div className="progress-bar">
          <div className="progress-fill" style={{ width: `${(state.current / state.total) * 100}%` }} />
        </div>
      )}
      <div className="detail-grid">
        <div className="detail-card">
          <div className="detail-card-title">RAM</div>
          <RamEditor instance={inst} onChanged={props.onChanged} />
        </div>
        <div className="detail-card">
          <div className="detail-card-title">Loader</div>
          <LoaderPicker instance={inst} onChanged={props.onChanged} />
        </div>
        <div className="detail-card">
          <div className="detail-card-title">Aktionen</div>
          <div style={{ display: "flex", flexDirection: "column", gap: 6 }}>
            <button type="button" className="btn" onClick={props.onOpenFolder}>
              📂 Ordner öffnen
            </button>
            {props.fpsButton}
            <button type="button" className="btn danger ghost" onClick={props.onDelete}>
              Modpack löschen
            </button>
          </div>
        </div>
      </div>
      {inst.loader !== "vanilla" && (
        <div className="detail-card">
          <div className="detail-card-title with-action">
            Installierte Mods
            <button type="button" className="btn small-btn add-mod-btn" onClick={props.onOpenDiscover}>
              + Mod hinzufügen
            </button>
          </div>
          <InstalledMods key={props.dialogsClosed} instance={inst} />
        </div>
      )}
      {lines.length > 0 && <LogPane key={inst.id} lines={lines} />}
    </>
  );
}

function PlayButton(props: { state: RunState; onPlay: () => void; onStop: () => void }) {
  const s = props.state;
  if (s.kind === "running") {
    return (
      <button type="button" className="btn danger big" onClick={props.onStop}>
        ⏹ Stoppen
      </button>
    );
  }
  if (s.kind === "installing") {
    return (
      <button type="button" className="btn big" disabled>
        <span className="spinner" />
        {s.stage}
        {s.total > 0 ? ` ${s.current}/${s.total}` : ""}
      </button>
    );
  }
  return (
    <button type="button" className="btn primary big" onClick={props.onPlay}>
      ▶ Spielen
    </button>
  );
}
