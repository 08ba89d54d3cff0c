import { type ReactNode, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { api, onEvent } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { FpsBoostButton, useFpsBoost } from "./FpsBoost";
import { InstalledMods } from "./InstalledMods";
import type { CrashAnalysis } from "../../crash";
import type { PageProps } from "../../navigation";
import { useAppStore } from "../../store/AppStore";
import { stateOf, type RunState } from "../../store/runState";
import type { Instance, LogLine } from "../../types";
import { firstUpper, gbShort, gradientForId } from "../../util";
import { CrashModal } from "./CrashModal";
import { LoaderPicker, NewInstanceDialog, RamEditor } from "./InstanceDialogs";

/** Instances that match the filter text (blank after trimming lists all; matching is untrimmed). */
export function filterInstances(list: Instance[], filter: string): Instance[] {
  if (filter.trim() === "") return list;
  const f = filter.toLowerCase();
  return list.filter(
    (i) =>
      i.name.toLowerCase().includes(f) ||
      i.version_id.toLowerCase().includes(f) ||
      i.loader.toLowerCase().includes(f),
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

/**
 * The log of one instance. A new line of it scrolls the pane to its end when the pane was at its
 * end (a player who scrolled up to read stays where they are); nothing around the pane moves, and
 * lines of other instances move nothing.
 */
function LogPane({ lines }: { lines: LogLine[] }) {
  const pane = useRef<HTMLDivElement>(null);
  // The pane's content height before the last lines came: it was at its end when its view
  // reached that height.
  const height = useRef(0);
  const last = lines[lines.length - 1];
  useLayoutEffect(() => {
    const p = pane.current;
    if (!p) return;
    if (p.scrollTop + p.clientHeight >= height.current - 4) p.scrollTop = p.scrollHeight;
    height.current = p.scrollHeight;
  }, [last]);
  return (
    <div className="detail-card">
      <div className="detail-card-title">Spiel-Log</div>
      <div className="log-pane" ref={pane}>
        {lines.map((l, i) => (
          <div key={i} className={`log-line ${l.stream}`}>
            {l.line}
          </div>
        ))}
      </div>
    </div>
  );
}

export function LibraryPage({ nav }: PageProps) {
  const { state: app, dispatch } = useAppStore();
  const { runs, log, accounts } = app;
  const [instances, setInstances] = useState<Instance[]>([]);
  const [selection, setSelection] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [filter, setFilter] = useState("");
  // The open crash dialog; each analysis opens a fresh one (`seq`), replacing one that is open.
  const [crash, setCrash] = useState<{ id: string; analysis: CrashAnalysis; seq: number } | null>(
    null,
  );
  const crashSeq = useRef(0);
  const alive = useRef(true);
  const jumpTarget = nav.libraryTarget;

  const reload = useCallback(
    (clearSelection = false) => {
      api.listInstances().then(
        (list) => {
          if (!alive.current) return;
          setInstances(list);
          setSelection((cur) => {
            const current = clearSelection ? null : cur;
            if (jumpTarget && list.some((i) => i.id === jumpTarget)) return jumpTarget;
            if (current) return current;
            return list.length > 0 ? list[0].id : null;
          });
        },
        logFailure("list_instances"),
      );
    },
    [jumpTarget],
  );

  useEffect(() => {
    alive.current = true;
    reload();
    return () => {
      alive.current = false;
    };
  }, [reload]);

  // An abnormal end while the page is shown: the analysis opens the crash dialog (a failed
  // analysis opens nothing). A killed game (no code) and a normal end open nothing.
  useEffect(
    () =>
      onEvent("game:exit", (e) => {
        if (e.code === null || e.code === 0) return;
        api.analyzeCrash(e.instance_id).then((analysis) => {
          if (!alive.current) return;
          crashSeq.current += 1;
          setCrash({ id: e.instance_id, analysis, seq: crashSeq.current });
        }, logFailure("analyze_crash"));
      }),
    [],
  );

  const selected = instances.find((i) => i.id === selection) ?? null;
  const fps = useFpsBoost(() => reload());

  const play = (inst: Instance) => {
    if (!accounts.active_uuid) {
      nav.show("accounts");
      return;
    }
    dispatch({ type: "play", id: inst.id });
    api.launchInstance(inst.id).catch((err) => {
      dispatch({ type: "launchFailed", id: inst.id, message: errorText(err) });
    });
  };

  const remove = (inst: Instance) => {
    if (!window.confirm("Modpack löschen? Welt-Daten gehen verloren.")) return;
    api.deleteInstance(inst.id).then(
      () => {
        if (!alive.current) return;
        setSelection(null);
        reload(true);
      },
      logFailure("delete_instance"),
    );
  };

  const shown = filterInstances(instances, filter);
  const crashed = crash ? instances.find((i) => i.id === crash.id) : undefined;
  const count = instances.length;

  return (
    <div className="page library">
      <header className="page-header">
        <div>
          <h1>Modpacks</h1>
          <p className="hint">
            {count} Modpack{count === 1 ? "" : "s"}
          </p>
        </div>
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          + Neues Modpack
        </button>
      </header>
      <div className="library-body">
        <aside className="instance-list">
          {count > 0 && (
            <input
              className="search-input small library-search"
              type="text"
              placeholder="🔍  Suchen..."
              value={filter}
              onChange={(e) => setFilter(e.target.value)}
            />
          )}
          {count === 0 ? (
            <div className="empty">
              <div>Noch keine Modpacks.</div>
              <button type="button" className="btn primary" onClick={() => setCreating(true)}>
                Erstes Modpack erstellen
              </button>
            </div>
          ) : (
            shown.map((inst) => {
              const st = stateOf(runs, inst.id);
              return (
                <button
                  type="button"
                  key={inst.id}
                  className={inst.id === selection ? "instance-row active" : "instance-row"}
                  onClick={() => setSelection(inst.id)}
                >
                  <div className="instance-icon" style={{ background: gradientForId(inst.id) }}>
                    {firstUpper(inst.name)}
                  </div>
                  <div className="instance-meta-block">
                    <div className="instance-name">{inst.name}</div>
                    <div className="instance-meta">
                      {inst.loader} · {inst.version_id}
                    </div>
                  </div>
                  {st.kind === "running" && <span className="dot running" title="Läuft" />}
                  {st.kind === "installing" && <span className="dot installing" title="Lädt" />}
                </button>
              );
            })
          )}
        </aside>
        <section className="instance-detail">
          {selected ? (
            <InstanceDetail
              inst={selected}
              state={stateOf(runs, selected.id)}
              log={log}
              onPlay={() => play(selected)}
              onStop={() => void api.stopInstance(selected.id).catch(logFailure("stop_instance"))}
              onOpenFolder={() => void api.openInstanceFolder(selected.id).catch(logFailure("open_instance_folder"))}
              onDelete={() => remove(selected)}
              onChanged={() => reload()}
              onOpenDiscover={() => nav.show("discover")}
              fpsButton={
                selected.loader !== "vanilla" && (
                  <FpsBoostButton disabled={fps.running} onClick={() => fps.start(selected.id)} />
                )
              }
            />
          ) : (
            <div className="empty">Wähle ein Modpack.</div>
          )}
        </section>
      </div>
      {fps.modal}
      {crash && crashed && (
        <CrashModal
          key={crash.seq}
          instance={crashed}
          analysis={crash.analysis}
          onClose={() => setCrash(null)}
          onRetry={() => {
            setCrash(null);
            play(crashed);
          }}
        />
      )}
      {creating && (
        <NewInstanceDialog
          onClose={() => setCreating(false)}
          onCreated={() => {
            if (!alive.current) return;
            setCreating(false);
            reload();
          }}
        />
      )}
    </div>
  );
}

function InstanceDetail(props: {
  inst: Instance;
  state: RunState;
  log: LogLine[];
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
          <div className="instance-icon big" style={{ background: gradientForId(inst.id) }}>
            {firstUpper(inst.name)}
          </div>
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
          <InstalledMods instance={inst} />
        </div>
      )}
      {lines.length > 0 && <LogPane key={inst.id} lines={lines} />}
    </>
  );
}
