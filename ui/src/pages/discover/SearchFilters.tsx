import type { ProjectType } from "../../modrinth";

const LOADERS = [
  { value: "fabric", label: "Fabric" },
  { value: "forge", label: "Forge" },
  { value: "quilt", label: "Quilt" },
  { value: "neoforge", label: "NeoForge" },
];

export interface Filters {
  query: string;
  loader: string;
  gameVersion: string;
  /** The chosen category chips. */
  selected: string[];
}

/**
 * The Discover page's filters: the search text, the loader (mods only), the game version and
 * the category chips of the tab.
 */
export function SearchFilters(props: {
  type: ProjectType;
  tabLabel: string;
  filters: Filters;
  chips: string[];
  onQuery: (query: string) => void;
  onLoader: (loader: string) => void;
  onGameVersion: (version: string) => void;
  onToggleChip: (name: string) => void;
}) {
  const { filters } = props;
  return (
    <>
      <div className="mods-filters">
        <input
          className="search-input"
          autoFocus
          placeholder={`🔍  ${props.tabLabel} suchen...`}
          value={filters.query}
          onChange={(e) => props.onQuery(e.target.value)}
        />
        {props.type === "mod" && (
          <select className="select" value={filters.loader} onChange={(e) => props.onLoader(e.target.value)}>
            {LOADERS.map((l) => (
              <option key={l.value} value={l.value}>
                {l.label}
              </option>
            ))}
          </select>
        )}
        <input
          className="search-input small"
          placeholder="MC Version"
          value={filters.gameVersion}
          onChange={(e) => props.onGameVersion(e.target.value)}
        />
      </div>
      {props.chips.length > 0 && (
        <div className="category-chips">
          {props.chips.map((name) => (
            <button
              key={name}
              type="button"
              className={`chip${filters.selected.includes(name) ? " active" : ""}`}
              onClick={() => props.onToggleChip(name)}
            >
              {name}
            </button>
          ))}
        </div>
      )}
    </>
  );
}
