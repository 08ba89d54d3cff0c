// The Discover page: the catalogue's four tabs, filters, category chips, the instance that
// installs go into, and the project dialog.
import { useEffect, useRef, useState } from "react";
import { logFailure } from "../../bridge";
import { chipsFor, type SearchHit } from "../../catalogue";
import { PageHeader } from "../../components/PageHeader";
import { useAlive } from "../../hooks/useAlive";
import { useInstances } from "../../hooks/useInstances";
import { modrinthCategories, type ProjectType } from "../../modrinth";
import type { Instance } from "../../types";
import { InstallTarget } from "./InstallTarget";
import { ModCard } from "./ModCard";
import { ModDetailModal } from "./ModDetailModal";
import { SearchFilters } from "./SearchFilters";
import { useCatalogueSearch } from "./useCatalogueSearch";

const TABS: { type: ProjectType; label: string; emoji: string }[] = [
  { type: "mod", label: "Mods", emoji: "🧩" },
  { type: "modpack", label: "Modpacks", emoji: "📦" },
  { type: "shader", label: "Shaders", emoji: "✨" },
  { type: "resourcepack", label: "Resource Packs", emoji: "🎨" },
];

export function DiscoverPage() {
  const [type, setType] = useState<ProjectType>("mod");
  const [query, setQuery] = useState("");
  const [loader, setLoader] = useState("fabric");
  const [gameVersion, setGameVersion] = useState("");
  const [selected, setSelected] = useState<string[]>([]);
  const [tags, setTags] = useState<unknown>([]);
  const [target, setTarget] = useState<string | null>(null);
  const [openHit, setOpenHit] = useState<SearchHit | null>(null);
  const targetRef = useRef<string | null>(null);
  const alive = useAlive();
  const search = useCatalogueSearch(type, query, gameVersion, loader, selected);

  const aimAt = (inst: Instance) => {
    targetRef.current = inst.id;
    setTarget(inst.id);
    setGameVersion(inst.version_id);
  };
  // The first listed instance is the target until the player chooses one.
  const { instances } = useInstances((list) => {
    if (list.length === 0 || targetRef.current !== null) return;
    aimAt(list[0]);
    setLoader(list[0].loader === "vanilla" ? "fabric" : list[0].loader);
  });
  const chooseInstance = (inst: Instance) => {
    aimAt(inst);
    if (inst.loader !== "vanilla") setLoader(inst.loader);
  };

  useEffect(() => {
    modrinthCategories().then((t) => alive() && setTags(t), logFailure("modrinth categories"));
  }, [alive]);

  const tab = TABS.find((t) => t.type === type) ?? TABS[0];
  const targetInstance = instances.find((i) => i.id === target) ?? null;
  const chooseTab = (t: ProjectType) => {
    setType(t);
    setSelected([]);
  };
  const toggleChip = (name: string) =>
    setSelected((s) => (s.includes(name) ? s.filter((c) => c !== name) : [...s, name]));

  return (
    <div className="page discover-page">
      {/* The catalogue's line stands at the right, where other pages have their actions. */}
      <PageHeader title="Entdecken">
        <p className="hint">Modrinth — Mods, Modpacks, Shaders &amp; Resource Packs</p>
      </PageHeader>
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
          <SearchFilters
            type={type}
            tabLabel={tab.label}
            filters={{ query, loader, gameVersion, selected }}
            chips={chipsFor(tags, type)}
            onQuery={setQuery}
            onLoader={setLoader}
            onGameVersion={setGameVersion}
            onToggleChip={toggleChip}
          />
          {type === "mod" && targetInstance?.loader === "vanilla" && (
            <div className="warning-box">
              ⚠ Dein Modpack "{targetInstance.name}" ist Vanilla — stell den Loader auf Fabric um damit
              Mods geladen werden.
            </div>
          )}
          {search.error && <div className="error-box">{search.error}</div>}
          <div className="mods-grid">
            {search.hits.length === 0 ? (
              <div className="hint grid-hint">{search.searching ? "Suche..." : "Nichts gefunden."}</div>
            ) : (
              search.hits.map((h) => <ModCard key={h.project_id} hit={h} onOpen={() => setOpenHit(h)} />)
            )}
          </div>
        </div>
        {type !== "modpack" && (
          <InstallTarget instances={instances} target={target} onChoose={chooseInstance} />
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
