// Outside service addresses of the page. The window layer injects the back end's values as
// `window.__ZARVI_ENDPOINTS__` before the page's script runs; missing keys keep the defaults.

export interface PageEndpoints {
  modrinth_api: string;
  mc_heads: string;
  mcstatus: string;
  pack_host: string;
  website: string;
  modrinth_site: string;
  community_host: string;
  app_id: string;
  profile_site: string;
  skin_site: string;
  skin_gallery: string;
}

export const DEFAULT_ENDPOINTS: PageEndpoints = {
  modrinth_api: "https://api.modrinth.com",
  mc_heads: "https://mc-heads.net",
  mcstatus: "https://api.mcstatus.io",
  pack_host: "https://zarvi.example",
  website: "https://zarvi.example",
  modrinth_site: "https://modrinth.com",
  community_host: "play.zarvi.example",
  app_id: "example.zarvi.launcher",
  // The public player profile site (`/profile/<uuid>`, `/skins`) and two public skin sites.
  profile_site: "https://namemc.com",
  skin_site: "https://www.minecraftskins.com",
  skin_gallery: "https://www.planetminecraft.com",
};

function trimSlash(s: string): string {
  return s.replace(/\/+$/, "");
}

export function readEndpoints(injected: unknown): PageEndpoints {
  const out: PageEndpoints = { ...DEFAULT_ENDPOINTS };
  if (injected && typeof injected === "object") {
    for (const key of Object.keys(out) as (keyof PageEndpoints)[]) {
      const v = (injected as Record<string, unknown>)[key];
      if (typeof v === "string" && v !== "") out[key] = key === "community_host" ? v : trimSlash(v);
    }
  }
  return out;
}

export const endpoints: PageEndpoints = readEndpoints(
  typeof window !== "undefined" ? window.__ZARVI_ENDPOINTS__ : undefined,
);

// Put in by the build from the project version (vite.config.ts).
declare const __ZARVI_VERSION__: string;
export const APP_VERSION = __ZARVI_VERSION__;
export const PRODUCT_NAME = "Zarvi Launcher";

/** The host name of an address, or the address itself when it does not parse. */
export function hostOf(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
}

export function avatarUrl(uuid: string, size: number, nohelm = false): string {
  return `${endpoints.mc_heads}/avatar/${encodeURIComponent(uuid)}/${size}${nohelm ? "/nohelm" : ""}`;
}

export function bodyUrl(nameOrUuid: string, size: number): string {
  return `${endpoints.mc_heads}/body/${encodeURIComponent(nameOrUuid)}/${size}`;
}

export function profileUrl(uuid: string): string {
  return `${endpoints.profile_site}/profile/${encodeURIComponent(uuid)}`;
}

export function statusUrl(host: string): string {
  return `${endpoints.mcstatus}/v2/status/java/${encodeURIComponent(host)}?query=false`;
}

export function ranksUrl(): string {
  return `${endpoints.pack_host}/ranks.json`;
}

/**
 * Image sources from outside data are shown only over https or as inline data images; the
 * configured avatar service is trusted as given (tests point it at loopback).
 */
export function safeImageSrc(src: string | null | undefined, cfg: PageEndpoints = endpoints): string | null {
  if (!src) return null;
  if (src.startsWith("https:") || src.startsWith("data:image/")) return src;
  if (src.startsWith(cfg.mc_heads + "/")) return src;
  return null;
}
