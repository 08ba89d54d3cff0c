// The Discover page: the catalogue's four tabs, filters, category chips, the instance that
// installs go into, and the project dialog.
import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import { chipsFor, countText, firstLetter, readHits, type SearchHit } from "../../catalogue";
import { safeImageSrc } from "../../config";
import { modrinthCategories, modrinthSearch, type ProjectType } from "../../modrinth";
import type { Instance } from "../../types";
import { gradientForId } from "../../util";
import { ModDetailModal } from "./ModDetailModal";

const TABS: { type: ProjectType; label: string; emoji: string }[] = [
  { type: "mod", label: "Mods", emoji: "🧩" },
  { type: "modpack", label: "Modpacks", emoji: "📦" },
  { type: "shader", label: "Shaders", emoji: "✨" },
  { type: "resourcepack", label: "Resource Packs", emoji: "🎨" },
];

const LOADERS = [
  { value: "fabric", label: "Fabric" },
  { value: "forge", label: "Forge" },
  { value: "quilt", label: "Quilt" },
  { value: "neoforge", label: "NeoForge" },
];

export const SEARCH_DEBOUNCE_MS = 250;

export function DiscoverPage() {
  const [type, setType] = useState<ProjectType>("mod");
  const [query, setQuery] = useState("");
  const [loader, setLoader] = useState("fabric");
  const [gameVersion, setGameVersion] = useState("");
  const [selected, setSelected] = useState<string[]>([]);
  const [tags, setTags] = useState<unknown>([]);
  const [instances, setInstances] = useState<Instance[]>([]);
  const [target, setTarget] = useState<string | null>(null);
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [openHit, setOpenHit] = useState<SearchHit | null>(null);
  const searchSeq = useRef(0);
  const targetRef = useRef<string | null>(null);

  useEffect(() => {
    let alive = true;
    api.listInstances().then(
      (list) => {
        if (!alive || !Array.isArray(list)) return;
        setInstances(list);
        if (list.length > 0 && targetRef.current === null) {
          const first = list[0];
          targetRef.current = first.id;
          setTarget(first.id);
          setGameVersion(first.version_id);
          setLoader(first.loader === "vanilla" ? "fabric" : first.loader);
        }
      },
      () => {},
    );
    modrinthCategories().then(
      (t) => alive && setTags(t),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  useEffect(() => {
    setSearching(true);
    setError(null);
    const seq = ++searchSeq.current;
    const timer = window.setTimeout(() => {
      modrinthSearch(type, query, {
        gameVersion: gameVersion || null,
        loader: type === "mod" ? loader : null,
        categories: selected,
      }).then(
        (answer) => {
          if (seq !== searchSeq.current) return;
          setHits(readHits(answer));
          setSearching(false);
        },
        (err) => {
          if (seq !== searchSeq.current) return;
          setError(errorText(err));
          setSearching(false);
        },
      );
    }, SEARCH_DEBOUNCE_MS);
    return () => window.clearTimeout(timer);
  }, [type, query, gameVersion, loader, selected]);

  const tab = TABS.find((t) => t.type === type) ?? TABS[0];
  const chips = chipsFor(tags, type);
  const targetInstance = instances.find((i) => i.id === target) ?? null;
  const withAside = type !== "modpack";

  const chooseTab = (t: ProjectType) => {
    setType(t);
    setSelected([]);
  };
  const toggleChip = (name: string) =>
    setSelected((s) => (s.includes(name) ? s.filter((c) => c !== name) : [...s, name]));
  const chooseInstance = (inst: Instance) => {
    targetRef.current = inst.id;
    setTarget(inst.id);
    setGameVersion(inst.version_id);
    if (inst.loader !== "vanilla") setLoader(inst.loader);
  };

  return (
    <div className="page discover-page">
      <div className="page-header">
        <h1>Entdecken</h1>
        <p className="hint">Modrinth — Mods, Modpacks, Shaders &amp; Resource Packs</p>
      </div>
      <div className="discover-tabs">
        {TABS.map((t) => (
          <button
            key={t.type}
            type="button"
            className={`discover-tab${t.type === type ? " active" : ""}`}
            onClick={() => chooseTab(t.type)}
          >
            <span className="discover-tab-emoji">{t.emoji}</span>
            {t.label}
          </button>
        ))}
      </div>
      <div className="discover-layout">
        <div className="discover-main">
          <div className="mods-filters">
            <input
              className="search-input"
              autoFocus
              placeholder={`🔍  ${tab.label} suchen...`}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
            {type === "mod" && (
              <select className="select" value={loader} onChange={(e) => setLoader(e.target.value)}>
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
              value={gameVersion}
              onChange={(e) => setGameVersion(e.target.value)}
            />
          </div>
          {chips.length > 0 && (
            <div className="category-chips">
              {chips.map((name) => (
                <button
                  key={name}
                  type="button"
                  className={`chip${selected.includes(name) ? " active" : ""}`}
                  onClick={() => toggleChip(name)}
                >
                  {name}
                </button>
              ))}
            </div>
          )}
          {type === "mod" && targetInstance?.loader === "vanilla" && (
            <div className="warning-box">
              ⚠ Dein Modpack "{targetInstance.name}" ist Vanilla — stell den Loader auf Fabric um damit
              Mods geladen werden.
            </div>
          )}
          {error && <div className="error-box">{error}</div>}
          <div className="mods-grid">
            {hits.length === 0 ? (
              <div className="hint grid-hint">{searching ? "Suche..." : "Nichts gefunden."}</div>
            ) : (
              hits.map((h) => <ModCard key={h.project_id} hit={h} onOpen={() => setOpenHit(h)} />)
            )}
          </div>
        </div>
        {withAside && (
          <aside className="discover-aside">
            <div className="discover-aside-title">Installieren in</div>
            {instances.length === 0 ? (
              <div className="hint">Erstmal ein Modpack erstellen.</div>
            ) : (
              <div className="discover-instance-list">
                {instances.map((inst) => (
                  <InstanceRow
                    key={inst.id}
                    inst={inst}
                    active={inst.id === target}
                    onClick={() => chooseInstance(inst)}
                  />
                ))}
              </div>
            )}
          </aside>
        )}
      </div>
      {openHit && (
        <ModDetailModal
          projectType={type}
          hit={openHit}
          instanceId={target}
          loader={loader}
          gameVersion={gameVersion}
          onClose={() => setOpenHit(null)}
        />
      )}
    </div>
  );
}

function InstanceRow(props: { inst: Instance; active: boolean; onClick: () => void }) {
  const { inst } = props;
  const icon = safeImageSrc(inst.modpack?.icon_url ?? null);
  return (
    <button type="button" className={`instance-row${props.active ? " active" : ""}`} onClick={props.onClick}>
      {icon ? (
        <img className="instance-icon" src={icon} alt="" />
      ) : (
        <div className="instance-icon" style={{ background: gradientForId(inst.id) }}>
          {firstLetter(inst.name)}
        </div>
      )}
      <div className="instance-meta-block">
        <div className="instance-name">{inst.name}</div>
        <div className="instance-meta">
          {inst.loader} · {inst.version_id}
        </div>
      </div>
    </button>
  );
}

export function ProjectIcon(props: { hit: SearchHit; big?: boolean }) {
  const icon = safeImageSrc(props.hit.icon_url ?? null);
  return (
    <div className={`mod-card-icon${props.big ? " big" : ""}`}>
      {icon ? <img src={icon} alt="" /> : <div className="mod-card-icon-fallback">{firstLetter(props.hit.title)}</div>}
    </div>
  );
}

export function HitStats(props: { hit: SearchHit; children?: React.ReactNode }) {
  return (
    <div className="mod-card-meta">
      <span className="mod-card-stat">⬇ {countText(props.hit.downloads ?? 0)}</span>
      <span className="mod-card-stat">★ {countText(props.hit.follows ?? 0)}</span>
      {props.children}
    </div>
  );
}

function ModCard(props: { hit: SearchHit; onOpen: () => void }) {
  const { hit } = props;
  return (
    <button type="button" className="mod-card" onClick={props.onOpen}>
      <ProjectIcon hit={hit} />
      <div className="mod-card-body">
        <div className="mod-card-title">{hit.title}</div>
        <div className="mod-card-desc">{hit.description ?? ""}</div>
        <HitStats hit={hit}>
          <span>by {hit.author ?? ""}</span>
        </HitStats>
      </div>
    </button>
  );
}
