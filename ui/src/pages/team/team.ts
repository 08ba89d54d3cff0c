// The Team page's reading of the ranks list: the players grouped by rank, the groups by priority.
import { rankStyle } from "../../ranks";

export interface TeamEntry {
  uuid: string;
  username: string;
  rank: string;
}

export interface RankGroupData {
  rank: string;
  entries: TeamEntry[];
}

/** The entries of `players` that are objects; fields of another type read as empty texts. */
export function teamEntries(doc: unknown): TeamEntry[] {
  const players = doc && typeof doc === "object" ? (doc as { players?: unknown }).players : undefined;
  if (!Array.isArray(players)) return [];
  const out: TeamEntry[] = [];
  for (const p of players) {
    if (!p || typeof p !== "object") continue;
    const o = p as Record<string, unknown>;
    out.push({
      uuid: typeof o.uuid === "string" ? o.uuid : "",
      username: typeof o.username === "string" ? o.username : "",
      rank: typeof o.rank === "string" ? o.rank : "",
    });
  }
  return out;
}

/** Groups in order of first occurrence ("admin" under "owner"), names sorted, groups by priority. */
export function groupTeam(entries: TeamEntry[]): RankGroupData[] {
  const groups = new Map<string, TeamEntry[]>();
  for (const e of entries) {
    const key = e.rank === "admin" ? "owner" : e.rank;
    const g = groups.get(key);
    if (g) g.push(e);
    else groups.set(key, [e]);
  }
  const collator = new Intl.Collator();
  const out = [...groups].map(([rank, list]) => ({
    rank,
    entries: list.sort((a, b) => collator.compare(a.username, b.username)),
  }));
  // Array.prototype.sort is stable: equal priorities keep their order of first occurrence.
  return out.sort((a, b) => rankStyle(b.rank).priority - rankStyle(a.rank).priority);
}
