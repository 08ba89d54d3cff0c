// The page's own reader of the Modrinth catalogue (plain GETs through fetch).
import { endpoints, hostOf } from "./config";

export type ProjectType = "mod" | "modpack" | "shader" | "resourcepack";

export interface SearchOptions {
  loader?: string | null;
  gameVersion?: string | null;
  categories?: string[];
  limit?: number;
  offset?: number;
}

export interface ModrinthVersion {
  id: string;
  project_id: string;
  name: string;
  version_number: string;
  version_type: string;
  loaders: string[];
  game_versions: string[];
  files: unknown[];
  dependencies: unknown[];
}

function root(): string {
  return `${endpoints.modrinth_api}/v2`;
}

export function userAgent(): string {
  return `${endpoints.app_id}/0.5 (${hostOf(endpoints.pack_host)})`;
}

function withQuery(path: string, params: [string, string][]): string {
  const url = root() + path;
  if (params.length === 0) return url;
  return `${url}?${new URLSearchParams(params).toString()}`;
}

export async function modrinthGet<T = unknown>(url: string): Promise<T> {
  const res = await fetch(url, { method: "GET", headers: { "User-Agent": userAgent() } });
  if (res.status < 200 || res.status > 299) throw new Error(`${url}: HTTP ${res.status}`);
  return (await res.json()) as T;
}

export function searchUrl(type: ProjectType, query: string, opts: SearchOptions = {}): string {
  const facets: string[][] = [[`project_type:${type}`]];
  if (opts.loader) facets.push([`categories:${opts.loader}`]);
  if (opts.gameVersion) facets.push([`versions:${opts.gameVersion}`]);
  for (const c of opts.categories ?? []) if (c) facets.push([`categories:${c}`]);
  return withQuery("/search", [
    ["query", query],
    ["limit", String(opts.limit ?? 30)],
    ["offset", String(opts.offset ?? 0)],
    ["index", query.trim() !== "" ? "relevance" : "follows"],
    ["facets", JSON.stringify(facets)],
  ]);
}

export function projectVersionsUrl(
  idOrSlug: string,
  gameVersion?: string | null,
  loader?: string | null,
): string {
  const params: [string, string][] = [];
  if (loader) params.push(["loaders", JSON.stringify([loader])]);
  if (gameVersion) params.push(["game_versions", JSON.stringify([gameVersion])]);
  return withQuery(`/project/${encodeURIComponent(idOrSlug)}/version`, params);
}

export function modrinthSearch(type: ProjectType, query: string, opts: SearchOptions = {}) {
  return modrinthGet<{ hits: unknown[] }>(searchUrl(type, query, opts));
}

export function modrinthProjectVersions(
  idOrSlug: string,
  gameVersion?: string | null,
  loader?: string | null,
) {
  return modrinthGet<ModrinthVersion[]>(projectVersionsUrl(idOrSlug, gameVersion, loader));
}

export async function modrinthProjects(ids: string[]) {
  if (ids.length === 0) return [];
  return modrinthGet<{ id: string; title: string; icon_url?: string | null }[]>(
    withQuery("/projects", [["ids", JSON.stringify(ids)]]),
  );
}

export function modrinthVersion(id: string) {
  return modrinthGet<ModrinthVersion>(`${root()}/version/${encodeURIComponent(id)}`);
}

export function modrinthCategories() {
  return modrinthGet<{ name: string; project_type: string; header: string }[]>(
    `${root()}/tag/category`,
  );
}
