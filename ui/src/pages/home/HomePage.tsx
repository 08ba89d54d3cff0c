// The Home page: a welcome, news of newer modpack versions and the instances played last.
import { useMemo, useState, type CSSProperties } from "react";
import { safeImageSrc } from "../../config";
import { useAlive } from "../../hooks/useAlive";
import { useInstances } from "../../hooks/useInstances";
import type { PageProps } from "../../navigation";
import { modrinthProjectVersions } from "../../modrinth";
import type { Instance } from "../../types";
import { colorForId, firstUpper, recentInstances, relativeTime } from "../../util";

interface NewsItem {
  instance: Instance;
  latest: string;
}

async function newsFor(inst: Instance): Promise<NewsItem | null> {
  const pack = inst.modpack;
  if (!pack) return null;
  try {
    const versions = await modrinthProjectVersions(pack.project_id, null, null);
    const first = Array.isArray(versions) ? versions[0] : undefined;
    if (first && first.id !== pack.version_id) return { instance: inst, latest: first.version_number };
  } catch {
    // A failed request only drops this item.
  }
  return null;
}

function RecentCard({ inst, onOpen }: { inst: Instance; onOpen: () => void }) {
  const icon = safeImageSrc(inst.modpack?.icon_url ?? null);
  return (
    <button
      type="button"
      className="recent-card"
      style={{ "--card-color": colorForId(inst.id) } as CSSProperties}
      onClick={onOpen}
    >
      {icon ? (
        <img className="recent-card-art" src={icon} alt="" />
      ) : (
        <div className="recent-card-art initial">{firstUpper(inst.name)}</div>
      )}
      <div className="recent-card-body">
        <div className="recent-card-name">{inst.name}</div>
        <div className="hint small">
          {inst.loader} · MC {inst.version_id}
        </div>
        <div className="hint mono">{relativeTime(inst.last_played as string)}</div>
      </div>
    </button>
  );
}

export function HomePage({ nav }: PageProps) {
  const [news, setNews] = useState<NewsItem[]>([]);
  const alive = useAlive();
  const { instances } = useInstances((list) => {
    void Promise.all(list.map(newsFor)).then((items) => {
      if (alive()) setNews(items.filter((n): n is NewsItem => n !== null));
    });
  });

  const recent = useMemo(() => recentInstances(instances), [instances]);

  return (
    <div className="page home-page">
      <header className="hero-banner">
        <div>
          <h1 className="hero-title">Willkommen zurück</h1>
          <p className="hint">Such Mods, installier Modpacks oder spring direkt rein.</p>
        </div>
        <button type="button" className="btn primary big" onClick={() => nav.show("discover")}>
          🧭 Entdecken
        </button>
      </header>

      {news.length > 0 && (
        <section className="card">
          <h2>📰 News</h2>
          <div className="news-list">
            {news.map((n, i) => (
              <div className="news-row" key={`${n.instance.id}-${i}`}>
                <span className="news-dot" />
                <div style={{ flex: 1, minWidth: 0 }}>
                  <div>
                    Update für <strong style={{ fontWeight: 600 }}>{n.instance.modpack?.name}</strong>
                  </div>
                  <div className="hint small">
                    {n.instance.modpack?.version_number} → {n.latest}
                  </div>
                </div>
                <button type="button" className="btn" onClick={() => nav.openLibrary(n.instance.id)}>
                  Öffnen
                </button>
              </div>
            ))}
          </div>
        </section>
      )}

      <h3 className="section-h">Zuletzt gespielt</h3>
      {recent.length === 0 ? (
        <div className="empty">
          <div>Noch nichts gespielt.</div>
          <button type="button" className="btn primary" onClick={() => nav.openLibrary()}>
            Erstes Modpack erstellen
          </button>
        </div>
      ) : (
        <div className="recent-grid">
          {recent.map((inst) => (
            <RecentCard key={inst.id} inst={inst} onOpen={() => nav.openLibrary(inst.id)} />
          ))}
        </div>
      )}
    </div>
  );
}
