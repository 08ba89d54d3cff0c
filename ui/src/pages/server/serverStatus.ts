// Reading the server-status service's answer. Every field may be missing or of another type;
// each reader tests before use, so a partial answer shows what it has.
import { endpoints, statusUrl } from "../../config";
import type { Instance, JoinServer } from "../../types";

export const DEFAULT_GAME_PORT = 25565;
export const POLL_MS = 30_000;

export type ServerStatus = Record<string, unknown>;

export interface OnlinePlayer {
  uuid: string;
  name: string;
}

function obj(v: unknown): Record<string, unknown> | null {
  return v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

function num(v: unknown): number | null {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}

/** Fetches the status answer; rejects with the HTTP status text or the failure's text. */
export async function fetchStatus(host: string = endpoints.community_host): Promise<ServerStatus> {
  const res = await fetch(statusUrl(host), { cache: "no-store" });
  if (!res.ok) throw res.statusText;
  const doc: unknown = await res.json();
  return obj(doc) ?? {};
}

export function isOnline(s: ServerStatus | null): boolean {
  return s?.online === true;
}

/** The message of the day as shown: a text as it is, a list of lines joined by line breaks. */
export function motdText(s: ServerStatus | null): string | null {
  const motd = obj(s?.motd);
  if (!motd) return null;
  const clean = motd.clean;
  if (typeof clean === "string") return clean;
  if (Array.isArray(clean)) return clean.map((l) => (typeof l === "string" ? l : "")).join("\n");
  return null;
}

export function versionName(s: ServerStatus | null): string | null {
  const v = obj(s?.version);
  if (!v) return null;
  return typeof v.name_clean === "string" ? v.name_clean : "";
}

export function playerCounts(s: ServerStatus | null): { online: number | null; max: number | null } | null {
  const p = obj(s?.players);
  if (!p) return null;
  return { online: num(p.online), max: num(p.max) };
}

export function playerList(s: ServerStatus | null): OnlinePlayer[] {
  const list = obj(s?.players)?.list;
  if (!Array.isArray(list)) return [];
  const out: OnlinePlayer[] = [];
  for (const e of list) {
    const o = obj(e);
    if (!o) continue;
    out.push({
      uuid: typeof o.uuid === "string" ? o.uuid : "",
      name: typeof o.name_clean === "string" ? o.name_clean : "",
    });
  }
  return out;
}

export function iconSrc(s: ServerStatus | null): string | null {
  return typeof s?.icon === "string" && s.icon !== "" ? s.icon : null;
}

/**
 * The server a join sends: the answer's host and port, else the community host and 25565. A port
 * that is not a whole number in range counts as missing (the back end reads it as 16 bits).
 */
export function joinTarget(s: ServerStatus | null, communityHost: string = endpoints.community_host): JoinServer {
  const host = typeof s?.host === "string" && s.host !== "" ? s.host : communityHost;
  const p = s?.port;
  const port = typeof p === "number" && Number.isInteger(p) && p >= 0 && p <= 65535 ? p : DEFAULT_GAME_PORT;
  return { host, port };
}

/** The instance last played (locale-aware text comparison, descending; ties keep store order). */
export function latestPlayed(list: Instance[]): Instance | null {
  let best: Instance | null = null;
  for (const inst of list) {
    const t = inst.last_played ?? "";
    if (!best || t.localeCompare(best.last_played ?? "") > 0) best = inst;
  }
  return best;
}
