// Rank styles of the community's ranks list.
import { ranksUrl } from "./config";

export interface RankStyle {
  label: string;
  color: string;
  gradient: string;
  textGlow: string;
  priority: number;
}

function style(label: string, a: string, b: string, glow: string, priority: number): RankStyle {
  return { label, color: a, gradient: `linear-gradient(135deg, ${a}, ${b})`, textGlow: glow, priority };
}

export const rankStyles: Record<string, RankStyle> = {
  owner: style("Owner", "#ff5d8f", "#ff7aa3", "rgba(255, 93, 143, 0.5)", 100),
  admin: style("Owner", "#ff5d8f", "#ff7aa3", "rgba(255, 93, 143, 0.5)", 100),
  mod: style("Mod", "#f5a93b", "#f6c75c", "rgba(245, 169, 59, 0.5)", 80),
  suporter: style("Supporter", "#06b6d4", "#22d3ee", "rgba(6, 182, 212, 0.5)", 70),
  media: style("Media", "#a78bfa", "#c4b5fd", "rgba(167, 139, 250, 0.5)", 65),
  mitarbeiter: style("Mitarbeiter", "#2fd17b", "#5be39e", "rgba(47, 209, 123, 0.5)", 60),
  wsa: style("WSA", "#34d399", "#6ee7b7", "rgba(52, 211, 153, 0.5)", 55),
  vip: style("VIP", "#fbbf24", "#fde047", "rgba(251, 191, 36, 0.5)", 50),
  babyboss: style("BabyBoss", "#ec4899", "#f472b6", "rgba(236, 72, 153, 0.5)", 45),
  berserker: style("Berserker", "#dc2626", "#ef4444", "rgba(220, 38, 38, 0.5)", 40),
  guest: style("Guest", "#6b7280", "#9ca3af", "rgba(107, 114, 128, 0.3)", 10),
};

/** The grey of a rank that has no style of its own, and of a player without a rank. */
export const UNRANKED: Pick<RankStyle, "color" | "textGlow"> = {
  color: "#8a90a4",
  textGlow: "rgba(138, 144, 164, 0.3)",
};

export function rankStyle(key: string): RankStyle {
  if (Object.prototype.hasOwnProperty.call(rankStyles, key)) return rankStyles[key];
  return {
    label: key,
    color: UNRANKED.color,
    gradient: `linear-gradient(135deg, #565d72, ${UNRANKED.color})`,
    textGlow: UNRANKED.textGlow,
    priority: 0,
  };
}

/** The style of a player's rank in a rank map, or null when the player has none. */
export function rankForUuid(ranks: Record<string, unknown>, uuid: string): RankStyle | null {
  const key = ranks[uuid.toLowerCase()];
  if (typeof key !== "string") return null;
  return rankStyle(key === "admin" ? "owner" : key);
}

/** Reads the rank map; resolves to null for any answer that must not replace the current map. */
export async function loadRankMap(): Promise<Record<string, unknown> | null> {
  try {
    const res = await fetch(ranksUrl());
    if (!res.ok) return null;
    const doc = (await res.json()) as { ranks?: unknown };
    if (doc && typeof doc === "object" && doc.ranks && typeof doc.ranks === "object") {
      return doc.ranks as Record<string, unknown>;
    }
    return null;
  } catch {
    return null;
  }
}
