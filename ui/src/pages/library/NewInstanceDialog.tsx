// The dialog that creates an instance: its name, loader and game version.
import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import type { Loader, VersionEntry } from "../../types";
import { filterVersions } from "./library";
import { LoaderTabs } from "./LoaderTabs";

export function NewInstanceDialog(props: { onClose: () => void; onCreated: () => void }) {
  const [name, setName] = useState("");
  const [snapshots, setSnapshots] = useState(false);
  const [versions, setVersions] = useState<VersionEntry[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [filter, setFilter] = useState("");
  const [loader, setLoader] = useState<Loader>("fabric");
  const [busy, setBusy] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const { onCreated } = props;

  useEffect(() => nameRef.current?.focus(), []);

  // Only the answer to the newest choice of snapshots counts.
  useEffect(() => {
    let newest = true;
    api.listVersions(snapshots).then(
      (list) => {
        if (!newest) return;
        setVersions(list);
        if (list.length > 0) setSelected((cur) => cur ?? list[0].id);
      },
      logFailure("list_versions"),
    );
    return () => {
      newest = false;
    };
  }, [snapshots]);

  const canCreate = !busy && name.trim() !== "" && selected !== null;
  const create = async () => {
    if (!canCreate) return;
    setBusy(true);
    try {
      const inst = await api.createInstance(name.trim(), selected as string);
      if (loader !== "vanilla") await api.setInstanceLoader(inst.id, loader);
      onCreated();
    } catch (err) {
      window.alert(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const shown = filterVersions(versions, filter);
  return (
    <div className="modal-backdrop" onClick={props.onClose}>
      <div className="modal" onClick={(e) => e.stopPropagation()}>
        <h2>Neues Modpack</h2>
        <label className="field">
          <span>Name</span>
          <input
            ref={nameRef}
            type="text"
            placeholder="z.B. Vanilla 1.21"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        </label>
        <div className="field">
          <span>Loader</span>
          <LoaderTabs current={loader} onChoose={setLoader} hints="modal" />
          {(loader === "forge" || loader === "neoforge") && (
            <div className="loader-warn">Erst-Install dauert ~30s länger (Installer + Patches).</div>
          )}
        </div>
        <label className="field">
          <span>Suche</span>
          <input type="text" placeholder="1.21..." value={filter} onChange={(e) => setFilter(e.target.value)} />
        </label>
        <label className="checkbox">
          <input type="checkbox" checked={snapshots} onChange={(e) => setSnapshots(e.target.checked)} />
          Snapshots zeigen
        </label>
        <div className="version-list">
          {shown.map((v) => (
            <button
              type="button"
              key={v.id}
              className={v.id === selected ? "version-row active" : "version-row"}
              onClick={() => setSelected(v.id)}
            >
              <span className="version-id">{v.id}</span>
              <span className={`tag ${v.type}`}>{v.type}</span>
            </button>
          ))}
        </div>
        <div className="modal-actions">
          <button type="button" className="btn ghost" onClick={props.onClose}>
            Abbrechen
          </button>
          <button type="button" className="btn primary" disabled={!canCreate} onClick={create}>
            {busy ? "Erstelle..." : "Erstellen"}
          </button>
        </div>
      </div>
    </div>
  );
}
