// Seeds for the fake back end, made for each journey.

export const STEVE = { uuid: "0f3c1a2b-4d5e-4f60-8a7b-9c0d1e2f3a4b", username: "Steve_Zarvi" };
export const ALEX = { uuid: "7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c2d", username: "AlexBuilds" };

let counter = 0;
export function instance(name, over = {}) {
  counter++;
  const hex = counter.toString(16).padStart(12, "0");
  return {
    id: `${hex.slice(0, 8)}-aaaa-4bbb-8ccc-${hex}`,
    name,
    version_id: "1.20.1",
    loader: "fabric",
    min_ram_mb: 1024,
    max_ram_mb: 4096,
    created_at: "2026-01-01T10:00:00Z",
    last_played: null,
    modpack: null,
    pvp_boost_enabled: false,
    ...over,
  };
}

export function minutesAgo(m) {
  return new Date(Date.now() - m * 60000).toISOString();
}

/** 250 releases (newest first, 1.24.9 down to 1.0.0) with a few snapshots among them. */
export function versionList() {
  const out = [];
  for (let i = 249; i >= 0; i--) {
    const id = `1.${Math.floor(i / 10)}.${i % 10}`;
    if (i % 50 === 0) out.push({ id: `${24 - Math.floor(i / 50)}w1${i % 7}a`, type: "snapshot", url: "", time: "", releaseTime: "", sha1: "" });
    out.push({ id, type: "release", url: "", time: "", releaseTime: "", sha1: "" });
  }
  return out;
}

export function signedIn(account = STEVE) {
  return { accounts: [account], active_uuid: account.uuid };
}
