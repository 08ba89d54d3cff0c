import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { RamSlider } from "../../components/RamSlider";
import { RAM_MAX_HIGH, RAM_MAX_LOW, RAM_MIN_LOW, commitRam } from "../../ram";
import type { Instance, Loader, VersionEntry } from "../../types";

const LOADERS: { value: Loader; label: string; modalHint: string; pickerHint: string }[] = [
  { value: "fabric", label: "Fabric", modalHint: "schnell, modern", pickerHint: "modern" },
  { value: "quilt", label: "Quilt", modalHint: "Fabric-Fork", pickerHint: "Fabric-Fork" },
  { value: "neoforge", label: "NeoForge", modalHint: "modern Forge-Fork", pickerHint: "modern Forge" },
  { value: "forge", label: "Forge", modalHint: "klassisch, viele Mods", pickerHint: "klassisch" },
  { value: "vanilla", label: "Vanilla", modalHint: "ohne Mods", pickerHint: "ohne Mods" },
];

export const VERSION_ROWS_SHOWN = 200;

/** Versions whose id holds the filter text (case-insensitive, untrimmed), at most 200. */
export function filterVersions(list: VersionEntry[], filter: string): VersionEntry[] {
  const f = filter.toLowerCase();
  const out: VersionEntry[] = [];
  for (const v of list) {
    if (v.id.toLowerCase().includes(f)) out.push(v);
    if (out.length >= VERSION_ROWS_SHOWN) break;
  }
  return out;
}

function LoaderTab(props: { value: Loader; current: Loader; onChoose: (l: Loader) => void; hint: string }) {
  const def = LOADERS.find((l) => l.value === props.value)!;
  return (
    <button
      type="button"
      className={props.value === props.current ? "choice-tile loader-tab active" : "choice-tile loader-tab"}
      onClick={() => props.onChoose(props.value)}
    >
      <div className="loader-tab-label">{def.label}</div>
      <div className="loader-tab-hint">{props.hint}</div>
    </button>
  );
}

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

  useEffect(() => {
    let alive = true;
    api.listVersions(snapshots).then(
      (list) => {
        if (!alive) return;
        setVersions(list);
        if (list.length > 0) setSelected((cur) => cur ?? list[0].id);
      },
      logFailure("list_versions"),
    );
    return () => {
      alive = false;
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
          <div className="loader-tabs">
            {LOADERS.map((l) => (
              <LoaderTab key={l.value} value={l.value} current={loader} onChoose={setLoader} hint={l.modalHint} />
            ))}
          </div>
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

export function RamEditor(props: { instance: Instance; onChanged: () => void }) {
  const { instance } = props;
  const [local, setLocal] = useState({ min: instance.min_ram_mb, max: instance.max_ram_mb });
  const [forId, setForId] = useState(instance.id);
  if (forId !== instance.id) {
    setForId(instance.id);
    setLocal({ min: instance.min_ram_mb, max: instance.max_ram_mb });
  }
  const commit = (released: { min?: number; max?: number }) => {
    const next = commitRam(local, released);
    setLocal(next);
    api.updateInstanceRam(instance.id, next.min, next.max).then(
      () => props.onChanged(),
      logFailure("update_instance_ram"),
    );
  };
  return (
    <div className="ram-editor">
      <RamSlider
        compact
        label="Max"
        value={local.max}
        min={RAM_MAX_LOW}
        max={RAM_MAX_HIGH}
        onChange={(v) => setLocal((l) => ({ ...l, max: v }))}
        onRelease={(v) => commit({ max: v })}
      />
      <RamSlider
        compact
        label="Min"
        value={local.min}
        min={RAM_MIN_LOW}
        max={local.max}
        onChange={(v) => setLocal((l) => ({ ...l, min: v }))}
        onRelease={(v) => commit({ min: v })}
      />
    </div>
  );
}

export function LoaderPicker(props: { instance: Instance; onChanged: () => void }) {
  const choose = (loader: Loader) =>
    api.setInstanceLoader(props.instance.id, loader).then(
      () => props.onChanged(),
      logFailure("set_instance_loader"),
    );
  return (
    <div className="loader-tabs">
      {LOADERS.map((l) => (
        <LoaderTab key={l.value} value={l.value} current={props.instance.loader} onChoose={choose} hint={l.pickerHint} />
      ))}
    </div>
  );
}
