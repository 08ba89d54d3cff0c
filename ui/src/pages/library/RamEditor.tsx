import { useState } from "react";
import { api } from "../../api";
import { logFailure } from "../../bridge";
import { RamSlider } from "../../components/RamSlider";
import { RAM_MAX_HIGH, RAM_MAX_LOW, RAM_MIN_LOW, commitRam } from "../../ram";
import type { Instance } from "../../types";

/** An instance's memory: two sliders whose values are saved when one is let go. */
export function RamEditor(props: { instance: Instance; onChanged: () => void }) {
  const { instance } = props;
  const [local, setLocal] = useState({ min: instance.min_ram_mb, max: instance.max_ram_mb });
  // Another instance, or memory changed elsewhere (a crash repair), sets the sliders anew; a new
  // copy with the values they hold already (the reload after their own change) leaves them.
  const [given, setGiven] = useState(instance);
  if (
    given.id !== instance.id ||
    given.min_ram_mb !== instance.min_ram_mb ||
    given.max_ram_mb !== instance.max_ram_mb
  ) {
    setGiven(instance);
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
