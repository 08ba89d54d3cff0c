// The project dialog: a project's versions for the chosen game version and loader, and installs
// of a mod with its required dependencies, of a shader or resource pack, or of a modpack.
import { useEffect, useState } from "react";
import { api, onEvent } from "../../api";
import { errorText } from "../../bridge";
import {
  chosenFile,
  dependencyHint,
  readVersions,
  requiredDependencies,
  type CatalogueVersion,
  type SearchHit,
  versionLine,
} from "../../catalogue";
import { endpoints, hostOf } from "../../config";
import { modrinthProjects, modrinthProjectVersions, modrinthVersion, type ProjectType } from "../../modrinth";
import type { InstallProgress } from "../../types";
import { HitStats, ProjectIcon } from "./DiscoverPage";

const NO_TARGET = "Kein Modpack ausgewählt";

/** The project's page on the catalogue's website. */
export function projectPageUrl(type: ProjectType, slug: string): string {
  return `${endpoints.modrinth_site}/${type}/${encodeURIComponent(slug)}`;
}

export function ModDetailModal(props: {
  projectType: ProjectType;
  hit: SearchHit;
  instanceId: string | null;
  loader: string;
  gameVersion: string;
  onClose: () => void;
}) {
  const { projectType, hit, instanceId, gameVersion } = props;
  const versionLoader = projectType === "mod" || projectType === "modpack" ? props.loader : null;
  const [versions, setVersions] = useState<CatalogueVersion[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [installed, setInstalled] = useState<Set<string>>(() => new Set());
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<InstallProgress | null>(null);

  useEffect(() => {
    let alive = true;
    setVersions(null);
    modrinthProjectVersions(hit.slug, gameVersion || null, versionLoader).then(
      (answer) => alive && setVersions(readVersions(answer)),
      (err) => alive && setError(errorText(err)),
    );
    return () => {
      alive = false;
    };
  }, [hit.slug, gameVersion, versionLoader]);

  useEffect(() => onEvent("install:progress", (p) => setProgress(p)), []);

  // The busy mark is one value: the end of any install clears it, also when a later one moved it.
  const finish = (v: CatalogueVersion, err: unknown | null) => {
    if (err === null) setInstalled((s) => new Set(s).add(v.id));
    else setError(errorText(err));
    setBusy(null);
  };

  const installMod = async (v: CatalogueVersion) => {
    if (!instanceId) {
      setError(NO_TARGET);
      return;
    }
    setBusy(v.id);
    setError(null);
    try {
      const list: CatalogueVersion[] = [v];
      for (const dep of requiredDependencies(v)) {
        if (dep.version_id) {
          const found = readVersions([await modrinthVersion(dep.version_id)]);
          if (found.length > 0) list.push(found[0]);
        } else if (dep.project_id) {
          const found = readVersions(
            await modrinthProjectVersions(dep.project_id, gameVersion || null, versionLoader),
          );
          if (found.length > 0) list.push(found[0]);
        }
      }
      const projects = await modrinthProjects(list.map((e) => e.project_id));
      for (const entry of list) {
        const file = chosenFile(entry);
        if (!file) continue;
        const project = Array.isArray(projects) ? projects.find((p) => p && p.id === entry.project_id) : undefined;
        await api.installMod({
          instance_id: instanceId,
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
      finish(v, null);
    } catch (err) {
      finish(v, err);
    }
  };

  const installResource = async (v: CatalogueVersion, folder: string) => {
    if (!instanceId) {
      setError(NO_TARGET);
      return;
    }
    const file = chosenFile(v);
    if (!file) return;
    setBusy(v.id);
    setError(null);
    try {
      await api.installResource(instanceId, folder, file.url, file.filename, file.hashes?.sha1 ?? null);
      finish(v, null);
    } catch (err) {
      finish(v, err);
    }
  };

  const installPack = async (v: CatalogueVersion) => {
    const file = chosenFile(v);
    if (!file) return;
    setBusy(v.id);
    setError(null);
    try {
      await api.installModpack({
        mrpack_url: file.url,
        project_id: v.project_id,
        version_id: v.id,
        version_number: v.version_number,
        name: hit.title,
        icon_url: hit.icon_url ?? undefined,
        sha1: file.hashes?.sha1 ?? undefined,
      });
      finish(v, null);
    } catch (err) {
      finish(v, err);
    } finally {
      setProgress(null);
    }
  };

  const install = (v: CatalogueVersion) => {
    if (projectType === "modpack") void installPack(v);
    else if (projectType === "shader") void installResource(v, "shaderpacks");
    else if (projectType === "resourcepack") void installResource(v, "resourcepacks");
    else void installMod(v);
  };

  const width = progress && progress.total > 0 ? (progress.current / progress.total) * 100 : 30;
  return (
    <div className="modal-backdrop" onClick={props.onClose}>
      <div className="modal mod-detail" onClick={(e) => e.stopPropagation()}>
        <div className="mod-detail-head">
          <ProjectIcon hit={hit} big />
          <div>
            <h2>{hit.title}</h2>
            <p className="hint">by {hit.author ?? ""}</p>
            <HitStats hit={hit}>
              <a className="hint small" href={projectPageUrl(projectType, hit.slug)} target="_blank" rel="noreferrer">
                auf {hostOf(endpoints.modrinth_site)}
              </a>
            </HitStats>
          </div>
        </div>
        <p className="mod-desc-full">{hit.description ?? ""}</p>
        {error && <div className="error-box">{error}</div>}
        {busy !== null && progress && (
          <div className="progress-bar">
            <div className="progress-fill" style={{ width: `${width}%` }} />
          </div>
        )}
        <div className="section-title">Versionen</div>
        <div className="version-list-mods">
          {versions === null ? (
            <div className="hint">Lade Versionen...</div>
          ) : versions.length === 0 ? (
            <div className="hint">Keine kompatible Version gefunden.</div>
          ) : (
            versions.slice(0, 12).map((v) => {
              const deps = projectType === "mod" ? requiredDependencies(v).length : 0;
              const done = installed.has(v.id);
              const loading = busy === v.id;
              const kind = typeof v.version_type === "string" ? v.version_type : "";
              return (
                <div key={v.id} className={`mod-version-row ${kind}`.trim()}>
                  <div className="mod-version-info">
                    <div className="mod-version-name">{v.name ?? v.version_number}</div>
                    <div className="hint small mono">{versionLine(v)}</div>
                    {deps > 0 && <div className="hint small">{dependencyHint(deps)}</div>}
                  </div>
                  <span className={`tag ${kind}`.trim()}>{kind}</span>
                  <button type="button" className="btn primary" disabled={done || loading} onClick={() => install(v)}>
                    {done ? "✓ Installiert" : loading ? "Lädt..." : "Installieren"}
                  </button>
                </div>
              );
            })
          )}
        </div>
        <div className="modal-actions">
          <button type="button" className="btn" onClick={props.onClose}>
            Schließen
          </button>
        </div>
      </div>
    </div>
  );
}
