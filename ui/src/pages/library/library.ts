// The Library page's rules that do not need the page.
import type { Instance, VersionEntry } from "../../types";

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

/**
 * The selected instance after a listing: the jump target when it is listed, else the current
 * selection, else the first instance.
 */
export function selectionAfter(list: Instance[], current: string | null, jumpTarget: string | null): string | null {
  if (jumpTarget && list.some((i) => i.id === jumpTarget)) return jumpTarget;
  if (current) return current;
  return list.length > 0 ? list[0].id : null;
}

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
