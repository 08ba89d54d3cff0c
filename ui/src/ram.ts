// Memory rules of the RAM sliders (instance editor and settings).

export const RAM_STEP = 512;
export const RAM_MAX_LOW = 1024;
export const RAM_MAX_HIGH = 32768;
export const RAM_MIN_LOW = 512;

export interface RamPair {
  min: number;
  max: number;
}

/**
 * The values committed when a slider is released: the released value of that slider, the local
 * value of the other, with the maximum never below the minimum.
 */
export function commitRam(local: RamPair, released: { min?: number; max?: number }): RamPair {
  const min = released.min ?? local.min;
  const max = Math.max(released.max ?? local.max, min);
  return { min, max };
}

/** The scale's left end: one decimal below 1 GB, else whole GB. */
export function scaleMinText(min: number): string {
  return min < 1024 ? (min / 1024).toFixed(1) : String(Math.round(min / 1024));
}

/** The scale's right end in whole GB. */
export function scaleMaxText(max: number): string {
  return String(Math.round(max / 1024));
}
