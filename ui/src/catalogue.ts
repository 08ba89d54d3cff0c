// Pure helpers for what the pages show of the Modrinth catalogue and of an instance's mods.
// Catalogue answers are outside data: every reader here tolerates missing fields and nulls.

/** Download and follow counts: 1.5M, 1000.0k, 999. */
export function countText(n: number): string {
  if (!Number.isFinite(n)) return "0";
  // One decimal, rounded half up on the exact quotient (integer arithmetic, no binary surprises).
  const oneDecimal = (value: number, unit: number) => {
    const tenths = Math.floor((value * 10 + unit / 2) / unit);
    return `${Math.floor(tenths / 10)}.${tenths % 10}`;
  };
  if (n >= 1_000_000) return `${oneDecimal(n, 1_000_000)}M`;
  if (n >= 1_000) return `${oneDecimal(n, 1_000)}k`;
  return String(n);
}

/** The size of a mod file: decimal thresholds, binary divisors. */
export function modSizeText(size: number): string {
  if (size > 1_000_000) return `${(size / 1_048_576).toFixed(1)} MB`;
  if (size > 1_000) return `${(size / 1_024).toFixed(1)} KB`;
  return `${Math.trunc(size)} B`;
}

export interface VersionFile {
  url: string;
  filename: string;
  primary?: boolean;
  hashes?: { sha1?: string | null } | null;
}

export interface VersionDependency {
  version_id?: string | null;
  project_id?: string | null;
  dependency_type?: string | null;
}

export interface CatalogueVersion {
  id: string;
  project_id: string;
  name?: string | null;
  version_number: string;
  version_type?: string | null;
  loaders?: string[] | null;
  game_versions?: string[] | null;
  files?: VersionFile[] | null;
  dependencies?: VersionDependency[] | null;
}

export interface SearchHit {
  project_id: string;
  slug: string;
  title: string;
  description?: string | null;
  icon_url?: string | null;
  downloads?: number | null;
  follows?: number | null;
  author?: string | null;
}

export interface CategoryTag {
  name: string;
  project_type: string;
  header: string;
}

function asList<T>(v: unknown): T[] {
  return Array.isArray(v) ? (v as T[]) : [];
}

function isText(v: unknown): v is string {
  return typeof v === "string";
}

/** The first primary file, else the first file; none without files. */
export function chosenFile(v: CatalogueVersion): VersionFile | null {
  const files = asList<VersionFile>(v.files).filter(
    (f) => f && typeof f === "object" && isText(f.url) && isText(f.filename),
  );
  return files.find((f) => f.primary === true) ?? files[0] ?? null;
}

export function requiredDependencies(v: CatalogueVersion): VersionDependency[] {
  return asList<VersionDependency>(v.dependencies).filter(
    (d) => d && typeof d === "object" && d.dependency_type === "required",
  );
}

/** "+ 1 Abhängigkeit werden mitinstalliert", "+ 2 Abhängigkeiten ...". */
export function dependencyHint(n: number): string {
  return `+ ${n} Abhängigkeit${n === 1 ? "" : "en"} werden mitinstalliert`;
}

/** "0.5.3 · fabric, quilt · MC 1.20.1, 1.20" */
export function versionLine(v: CatalogueVersion): string {
  const loaders = asList<string>(v.loaders).filter(isText);
  const games = asList<string>(v.game_versions).filter(isText).slice(0, 3);
  return `${v.version_number} · ${loaders.length ? loaders.join(", ") : "—"} · MC ${games.join(", ")}`;
}

/** A search answer's hits that can be shown (a project id and a title at least). */
export function readHits(answer: unknown): SearchHit[] {
  const hits = asList<SearchHit>((answer as { hits?: unknown } | null)?.hits);
  return hits.filter((h) => h && typeof h === "object" && isText(h.project_id) && isText(h.title));
}

/** Versions that can be listed (an id, a project and a number). */
export function readVersions(answer: unknown): CatalogueVersion[] {
  return asList<CatalogueVersion>(answer).filter(
    (v) => v && typeof v === "object" && isText(v.id) && isText(v.project_id) && isText(v.version_number),
  );
}

/** The chips of a tab: its tags under the header "categories", in the answer's order. */
export function chipsFor(tags: unknown, type: string): string[] {
  return asList<CategoryTag>(tags)
    .filter((t) => t && t.project_type === type && t.header === "categories" && isText(t.name))
    .map((t) => t.name);
}

export function firstLetter(text: string | null | undefined): string {
  return (text ?? "").charAt(0).toUpperCase();
}
