// The Tuning page's texts and rules that do not need the page.
import { errorText } from "../../bridge";
import type { PvpBoostResult, RevertResult } from "../../types";

export const UNLOCK_KEY = "zarvi.tuning.unlocked";

export interface GcOption {
  value: string;
  label: string;
  sub: string;
  desc: string;
}

export const GC_OPTIONS: GcOption[] = [
  { value: "g1", label: "G1GC", sub: "Standard", desc: "Ausgewogen. Pausen ~50ms. Gut für die meisten." },
  {
    value: "zgc",
    label: "ZGC",
    sub: "weniger Stutter",
    desc: "Pausen unter 10ms. Bestes Gefühl, leicht weniger Peak-FPS.",
  },
  {
    value: "parallel",
    label: "ParallelGC",
    sub: "max FPS",
    desc: "Höchste Peak-FPS, aber spürbare GC-Pausen. Nur für PvP-Profis.",
  },
];

export interface RamZone {
  key: "green" | "yellow" | "red";
  label: string;
  advice: string;
}

/** The zone of a memory budget of g GiB. */
export function ramZone(g: number): RamZone {
  if (g <= 8)
    return { key: "green", label: "✅ OPTIMAL", advice: "Perfekte Größe für Minecraft. Schnelle GC-Pausen, viel FPS." };
  if (g <= 16)
    return {
      key: "yellow",
      label: "⚠️ OKAY",
      advice: "Funktioniert, aber GC-Pausen werden spürbar. 8 GB wären besser.",
    };
  return {
    key: "red",
    label: "❌ ZU VIEL",
    advice: "GC-Pausen werden lang, FPS leiden. Stell auf 8 GB für besseres Spielgefühl.",
  };
}

/** The marker's place on the 0–32 GB bar, in percent. */
export function ramMarkerPercent(maxRamMb: number): number {
  return Math.min(100, (maxRamMb / 32768) * 100);
}

/** A pack's size: bytes, whole kilobytes, or megabytes with one decimal (halves upwards). */
export function packSizeText(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${Math.round(n / 1024)} KB`;
  return `${(Math.round((n / 1048576) * 10) / 10).toFixed(1)} MB`;
}

export function pvpMessage(enable: boolean, r: PvpBoostResult): string {
  if (enable) {
    const names = r.disabled.length > 0 ? r.disabled.join(", ") : "(keine gefunden)";
    return `${r.disabled.length} Mod(s) deaktiviert: ${names}`;
  }
  const names = r.enabled.length > 0 ? r.enabled.join(", ") : "(keine deaktivierten)";
  return `${r.enabled.length} Mod(s) wieder aktiviert: ${names}`;
}

export function resetMessage(r: RevertResult): string {
  const items = [
    r.sodium_deleted ? "✓ Sodium" : "✓ kein Sodium-Override",
    r.options_reset ? "✓ options.txt" : "✓ keine options.txt",
    r.gpu_registry_removed ? "✓ GPU-Hint" : "✓ kein GPU-Hint",
    "✓ Mods",
    "✓ Aikar",
  ];
  return `Alles zurückgesetzt: ${items.join(", ")}. Starte Minecraft neu!`;
}

export const RESET_QUESTION = [
  "Performance-Reset?",
  "",
  "Setzt ALLES vom alten Ultra-Boost zurück:",
  "• options.txt → Minecraft Defaults (Render 12, fancy, vsync an)",
  "• Sodium-Config gelöscht (baut neue Standards)",
  "• Alle Mods reaktiviert (voicechat, etc.)",
  "• Aikar JVM-Flags aus",
  "• NVIDIA-Registry-Hint entfernt",
].join("\n");

export const DISABLE_ALL_QUESTION = "Wirklich ALLE Resource Packs deaktivieren?";

export function disabledAllText(count: number): string {
  return `${count} Resource Pack(s) deaktiviert. Nochmal aktivieren über die Liste oder direkt in Minecraft.`;
}

/** A rejection handler for the Tuning page's calls whose failure it does not show. */
export function tuningFailure(what: string): (err: unknown) => void {
  return (err) => console.warn(`tuning: ${what} failed:`, errorText(err));
}
