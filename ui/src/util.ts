// Small pure helpers shared by the pages.

function idHashIndex(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return Math.abs(h) % 6;
}

const GRADIENTS = [
  "linear-gradient(135deg, #ff5d8f, #ff7aa3)",
  "linear-gradient(135deg, #6366f1, #8b5cf6)",
  "linear-gradient(135deg, #06b6d4, #3b82f6)",
  "linear-gradient(135deg, #10b981, #14b8a6)",
  "linear-gradient(135deg, #f59e0b, #ef4444)",
  "linear-gradient(135deg, #8b5cf6, #ec4899)",
];

const COLORS = ["#ff5d8f", "#06b6d4", "#a78bfa", "#2fd17b", "#f5a93b", "#ef4360"];

export function gradientForId(id: string): string {
  return GRADIENTS[idHashIndex(id)];
}

export function colorForId(id: string): string {
  return COLORS[idHashIndex(id)];
}

/** MB as GB: no decimal for whole GB, else one decimal (halves upwards). */
export function gbText(mb: number): string {
  const gb = mb / 1024;
  return mb % 1024 === 0 ? String(gb) : (Math.round(gb * 10) / 10).toFixed(1);
}

/** The shortest decimal form of MB / 1024 (4096 gives 4, 4608 gives 4.5). */
export function gbShort(mb: number): string {
  return String(mb / 1024);
}

/** Milliseconds of an RFC 3339 time; fractions beyond milliseconds are cut, as not every engine reads them. */
export function parseTime(time: string): number {
  return Date.parse(time.replace(/(\.\d{3})\d+/, "$1"));
}

export function relativeTime(time: string, now: number = Date.now()): string {
  const m = Math.floor((now - parseTime(time)) / 60000);
  if (!(m >= 1)) return "gerade eben";
  if (m < 60) return `vor ${m} min`;
  const h = Math.floor(m / 60);
  if (h < 24) return `vor ${h} h`;
  return `vor ${Math.floor(h / 24)} Tagen`;
}

/** Instances played at least once, most recent first, at most four. */
export function recentInstances<T extends { last_played?: string | null }>(list: T[]): T[] {
  return list
    .filter((i) => typeof i.last_played === "string" && i.last_played !== "")
    .sort((a, b) => (b.last_played as string).localeCompare(a.last_played as string))
    .slice(0, 4);
}

export function firstUpper(name: string): string {
  return name.charAt(0).toUpperCase();
}
