import type { Instance } from "../../../types";
import { ramMarkerPercent, ramZone } from "../tuning";
import { TuningSection } from "./TuningSection";

/** Where the instance's memory budget lies among the zones of 0 to 32 GB. */
export function RamZoneSection(props: { selected: Instance | null }) {
  const { selected } = props;
  const maxMb = selected?.max_ram_mb ?? 0;
  const zone = ramZone(maxMb / 1024);
  const gbRounded = Math.round(maxMb / 1024);
  return (
    <TuningSection title="💾 RAM-Zonen">
      <p className="muted small">
        Dein aktuelles Setup für <b>{selected ? selected.name : "—"}</b>: <b>{gbRounded} GB max</b>
      </p>
      <div className={`ram-zone-badge zone-${zone.key}`}>{zone.label}</div>
      <p className="small ram-zone-advice">{zone.advice}</p>
      <div className="ram-zone-bar">
        <div className="ram-zone-fill ram-green" style={{ width: "25%" }} />
        <div className="ram-zone-fill ram-yellow" style={{ width: "25%" }} />
        <div className="ram-zone-fill ram-red" style={{ width: "50%" }} />
        {selected && (
          <div className="ram-zone-marker" style={{ left: `${ramMarkerPercent(maxMb)}%` }} title={`${gbRounded} GB`} />
        )}
      </div>
      <div className="ram-zone-labels">
        <span>0</span>
        <span>8 GB</span>
        <span>16 GB</span>
        <span>32 GB</span>
      </div>
      <p className="muted small tuning-msg">Im Modpack-Tab via "RAM" Slider änderbar.</p>
    </TuningSection>
  );
}
