// The loader choices of the new-instance dialog and of an instance's detail.
import { api } from "../../api";
import { logFailure } from "../../bridge";
import type { Instance, Loader } from "../../types";

const LOADERS: { value: Loader; label: string; modalHint: string; pickerHint: string }[] = [
  { value: "fabric", label: "Fabric", modalHint: "schnell, modern", pickerHint: "modern" },
  { value: "quilt", label: "Quilt", modalHint: "Fabric-Fork", pickerHint: "Fabric-Fork" },
  { value: "neoforge", label: "NeoForge", modalHint: "modern Forge-Fork", pickerHint: "modern Forge" },
  { value: "forge", label: "Forge", modalHint: "klassisch, viele Mods", pickerHint: "klassisch" },
  { value: "vanilla", label: "Vanilla", modalHint: "ohne Mods", pickerHint: "ohne Mods" },
];

/** One tile per loader; `hints` says which of the two hint texts the tiles show. */
export function LoaderTabs(props: { current: Loader; onChoose: (l: Loader) => void; hints: "modal" | "picker" }) {
  return (
    <div className="loader-tabs">
      {LOADERS.map((l) => (
        <button
          type="button"
          key={l.value}
          className={l.value === props.current ? "choice-tile loader-tab active" : "choice-tile loader-tab"}
          onClick={() => props.onChoose(l.value)}
        >
          <div className="loader-tab-label">{l.label}</div>
          <div className="loader-tab-hint">{props.hints === "modal" ? l.modalHint : l.pickerHint}</div>
        </button>
      ))}
    </div>
  );
}

/** The loader of an instance, changed at once. */
export function LoaderPicker(props: { instance: Instance; onChanged: () => void }) {
  const choose = (loader: Loader) =>
    api.setInstanceLoader(props.instance.id, loader).then(
      () => props.onChanged(),
      logFailure("set_instance_loader"),
    );
  return <LoaderTabs current={props.instance.loader} onChoose={choose} hints="picker" />;
}
