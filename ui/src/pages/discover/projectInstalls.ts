// What an install button of the project dialog does for each kind of project.
import { api } from "../../api";
import { chosenFile, readVersions, requiredDependencies, type CatalogueVersion, type SearchHit } from "../../catalogue";
import { endpoints } from "../../config";
import { modrinthProjects, modrinthProjectVersions, modrinthVersion, type ProjectType } from "../../modrinth";

export const NO_TARGET = "Kein Modpack ausgewählt";

/** The project's page on the catalogue's website. */
export function projectPageUrl(type: ProjectType, slug: string): string {
  return `${endpoints.modrinth_site}/${type}/${encodeURIComponent(slug)}`;
}

export interface InstallPlace {
  /** The instance that mods, shaders and resource packs go into. */
  instanceId: string;
  gameVersion: string;
  /** The loader the versions were listed for (mods and modpacks), or null. */
  loader: string | null;
}

/**
 * The install of version `v` of a project of this type, or null when there is nothing to
 * install (a modpack, shader or resource pack version without a file). A modpack becomes an
 * instance of its own and needs no place.
 */
export function installOf(
  type: ProjectType,
  hit: SearchHit,
  v: CatalogueVersion,
  place: InstallPlace,
): (() => Promise<unknown>) | null {
  if (type === "mod") return () => installWithDependencies(v, place);
  const file = chosenFile(v);
  if (!file) return null;
  const sha1 = file.hashes?.sha1 ?? undefined;
  if (type === "modpack") {
    return () =>
      api.installModpack({
        mrpack_url: file.url,
        project_id: v.project_id,
        version_id: v.id,
        version_number: v.version_number,
        name: hit.title,
        icon_url: hit.icon_url ?? undefined,
        sha1,
      });
  }
  const folder = type === "shader" ? "shaderpacks" : "resourcepacks";
  return () => api.installResource(place.instanceId, folder, file.url, file.filename, sha1 ?? null);
}

/**
 * A mod version first, then the first fitting version of each required dependency, with the
 * titles and icons the catalogue gives for their projects.
 */
async function installWithDependencies(v: CatalogueVersion, place: InstallPlace): Promise<void> {
  const list: CatalogueVersion[] = [v];
  for (const dep of requiredDependencies(v)) {
    if (dep.version_id) {
      const found = readVersions([await modrinthVersion(dep.version_id)]);
      if (found.length > 0) list.push(found[0]);
    } else if (dep.project_id) {
      const found = readVersions(await modrinthProjectVersions(dep.project_id, place.gameVersion || null, place.loader));
      if (found.length > 0) list.push(found[0]);
    }
  }
  const projects = await modrinthProjects(list.map((e) => e.project_id));
  for (const entry of list) {
    const file = chosenFile(entry);
    if (!file) continue;
    const project = Array.isArray(projects) ? projects.find((p) => p && p.id === entry.project_id) : undefined;
    await api.installMod({
      instance_id: place.instanceId,
      url: file.url,
      filename: file.filename,
      sha1: file.hashes?.sha1 ?? undefined,
      project_id: entry.project_id,
      version_id: entry.id,
      version_number: entry.version_number,
      project_title: project?.title ?? undefined,
      icon_url: project?.icon_url ?? undefined,
    });
  }
}
