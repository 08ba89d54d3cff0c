import { dependencyHint, requiredDependencies, versionLine, type CatalogueVersion } from "../../catalogue";

/** One version of the project dialog's list with its install button. */
export function VersionRow(props: {
  version: CatalogueVersion;
  /** Whether the row says how many required dependencies come with it (mods only). */
  withDependencies: boolean;
  installed: boolean;
  loading: boolean;
  onInstall: () => void;
}) {
  const v = props.version;
  const deps = props.withDependencies ? requiredDependencies(v).length : 0;
  const kind = typeof v.version_type === "string" ? v.version_type : "";
  return (
    <div className={`mod-version-row ${kind}`.trim()}>
      <div className="mod-version-info">
        <div className="mod-version-name">{v.name ?? v.version_number}</div>
        <div className="hint small mono">{versionLine(v)}</div>
        {deps > 0 && <div className="hint small">{dependencyHint(deps)}</div>}
      </div>
      <span className={`tag ${kind}`.trim()}>{kind}</span>
      <button type="button" className="btn primary" disabled={props.installed || props.loading} onClick={props.onInstall}>
        {props.installed ? "✓ Installiert" : props.loading ? "Lädt..." : "Installieren"}
      </button>
    </div>
  );
}
