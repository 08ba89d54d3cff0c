// The project dialog: a project's versions for the chosen game version and loader, and installs
// of a mod with its required dependencies, of a shader or resource pack, or of a modpack.
import { useEffect, useMemo, useState } from "react";
import { onEvent } from "../../api";
import { errorText } from "../../bridge";
import { readVersions, type CatalogueVersion, type SearchHit } from "../../catalogue";
import { HitStats } from "../../components/HitStats";
import { ProjectIcon } from "../../components/ProjectIcon";
import { endpoints, hostOf } from "../../config";
import { modrinthProjectVersions, type ProjectType } from "../../modrinth";
import type { InstallProgress } from "../../types";
import { installOf, NO_TARGET, projectPageUrl } from "./projectInstalls";
import { VersionRow } from "./VersionRow";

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
  const [error, setError] = useState<string | null>(null);
  const versions = useVersions(hit.slug, gameVersion, versionLoader, setError);
  const [busy, setBusy] = useState<string | null>(null);
  const [installed, setInstalled] = useState<Set<string>>(() => new Set());
  const [progress, setProgress] = useState<InstallProgress | null>(null);

  useEffect(() => onEvent("install:progress", (p) => setProgress(p)), []);

  const install = async (v: CatalogueVersion) => {
    if (projectType !== "modpack" && !instanceId) {
      setError(NO_TARGET);
      return;
    }
    const job = installOf(projectType, hit, v, { instanceId: instanceId ?? "", gameVersion, loader: versionLoader });
    if (!job) return;
    setBusy(v.id);
    setError(null);
    // The busy mark is one value: the end of any install clears it, also when a later one moved it.
    try {
      await job();
      setInstalled((s) => new Set(s).add(v.id));
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(null);
      if (projectType === "modpack") setProgress(null);
    }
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
            versions.slice(0, 12).map((v) => (
              <VersionRow
                key={v.id}
                version={v}
                withDependencies={projectType === "mod"}
                installed={installed.has(v.id)}
                loading={busy === v.id}
                onInstall={() => void install(v)}
              />
            ))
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

/**
 * The project's versions for this game version and loader; null until they are listed. A
 * failed listing gives its text to `onFailed` and leaves them unlisted.
 */
function useVersions(
  slug: string,
  gameVersion: string,
  loader: string | null,
  onFailed: (text: string) => void,
): CatalogueVersion[] | null {
  // One request per project, game version and loader; its identity tells its answer from older ones.
  const request = useMemo(() => ({ slug, gameVersion, loader }), [slug, gameVersion, loader]);
  const [listed, setListed] = useState<{ request: typeof request; versions: CatalogueVersion[] } | null>(null);
  useEffect(() => {
    let newest = true;
    modrinthProjectVersions(request.slug, request.gameVersion || null, request.loader).then(
      (answer) => newest && setListed({ request, versions: readVersions(answer) }),
      (err: unknown) => newest && onFailed(errorText(err)),
    );
    return () => {
      newest = false;
    };
  }, [request, onFailed]);
  return listed !== null && listed.request === request ? listed.versions : null;
}
