// The Skin page's checks of a picked file, in order: a PNG media type, an image that decodes,
// 64 x 64 or 64 x 32 pixels.

export interface ChosenSkin {
  dataUrl: string;
  base64: string;
  name: string;
}

export type SkinCheck = { ok: true; file: ChosenSkin } | { ok: false; error: string };

export const NOT_PNG = "Bitte eine .png Datei wählen.";
export const NOT_DECODED = "Konnte das PNG nicht laden.";

export function sizeError(width: number, height: number): string | null {
  if (width === 64 && (height === 64 || height === 32)) return null;
  return `Skin muss 64×64 (oder 64×32) sein, dein PNG ist ${width}×${height}.`;
}

/** Everything after the first comma of a data URL (the whole text when it has none). */
export function base64Of(dataUrl: string): string {
  const comma = dataUrl.indexOf(",");
  return comma < 0 ? dataUrl : dataUrl.slice(comma + 1);
}

function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(typeof r.result === "string" ? r.result : "");
    r.onerror = () => reject(r.error);
    r.readAsDataURL(file);
  });
}

function imageSize(src: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => reject(new Error("decode"));
    img.src = src;
  });
}

// The eight signature bytes every PNG starts with, as base64. A file of another format that only
// carries a PNG name decodes in the browser all the same, but Mojang would refuse it.
const PNG_SIGNATURE_BASE64 = "iVBORw0KGgo";

export async function checkSkinFile(file: File): Promise<SkinCheck> {
  if (!file.type.includes("png")) return { ok: false, error: NOT_PNG };
  let dataUrl: string;
  let size: { width: number; height: number };
  try {
    dataUrl = await readDataUrl(file);
    if (!base64Of(dataUrl).startsWith(PNG_SIGNATURE_BASE64)) return { ok: false, error: NOT_DECODED };
    size = await imageSize(dataUrl);
  } catch {
    return { ok: false, error: NOT_DECODED };
  }
  const bad = sizeError(size.width, size.height);
  if (bad) return { ok: false, error: bad };
  return { ok: true, file: { dataUrl, base64: base64Of(dataUrl), name: file.name } };
}
