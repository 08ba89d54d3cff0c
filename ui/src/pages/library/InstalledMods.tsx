// The installed mods of an instance: list, switch, remove, and the update offers from the
// catalogue.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import { chosenFile, modSizeText, readVersions } from "../../catalogue";
import { safeImageSrc } from "../../config";
import { modrinthProjectVersions } from "../../modrinth";
import type { Instance, InstalledMod } from "../../types";

interface Offer {
  version_id: string;
  version_number: string;
  url: string;
  filename: string;
  sha1: string | null;
}

export function InstalledMods(props: { instance: Instance }) {
  const { id, loader, version_id: gameVersion } = props.instance;
  const [mods, setMods] = useState<InstalledMod[]>([]);
  const [loading, setLoading] = useState(true);
  const [listError, setListError] = useState<string | null>(null);
  const [offers, setOffers] = useState<Map<string, Offer>>(() => new Map());
  const [busy, setBusy] = useState<string | null>(null);
  const current = useRef(id);
  current.current = id;

  const reload = useCallback(async () => {
    setLoading(true);
    let listed: InstalledMod[];
    try {
      listed = await api.listInstanceMods(id);
    } catch (err) {
      // A failed listing ends the loading and says why, instead of loading for ever.
      if (current.current === id) {
        setListError(errorText(err));
        setLoading(false);
      }
      return;
    }
    if (current.current !== id || !Array.isArray(listed)) return;
    setListError(null);
    setMods(listed);
    setLoading(false);
    const filter = loader === "vanilla" ? null : loader;
    const found = new Map<string, Offer>();
    await Promise.all(
      listed
        .filter((m) => m.project_id && m.version_id)
        .map(async (m) => {
          try {
            const first = readVersions(await modrinthProjectVersions(m.project_id as string, gameVersion, filter))[0];
            const file = first ? chosenFile(first) : null;
            if (!first || !file || first.id === m.version_id) return;
            found.set(m.filename, {
              version_id: first.id,
              version_number: first.version_number,
              url: file.url,
              filename: file.filename,
              sha1: file.hashes?.sha1 ?? null,
            });
          } catch {
            // no offer for this mod
          }
        }),
    );
    if (current.current === id) setOffers(found);
  }, [id, loader, gameVersion]);

  useEffect(() => {
    setMods([]);
    setListError(null);
    setOffers(new Map());
    reload().catch(() => {});
  }, [reload]);

  const run = async (file: string, action: () => Promise<unknown>) => {
    setBusy(file);
    try {
      await action();
      await reload();
    } finally {
      setBusy(null);
    }
  };

  const toggle = (m: InstalledMod) =>
    run(m.filename, () => api.setModEnabled(id, m.filename, !m.enabled)).catch(() => {});

  const remove = (file: string) => {
    if (!window.confirm(`"${file}" entfernen?`)) return;
    run(file, () => api.removeInstanceMod(id, file)).catch(() => {});
  };

  // The new file goes in first; the old one is removed only once that worked, and only when its
  // name differs (the install replaced it otherwise).
  const update = (m: InstalledMod) => {
    const offer = offers.get(m.filename);
    if (!offer || !m.project_id) return;
    run(m.filename, async () => {
      await api.installMod({
        instance_id: id,
        url: offer.url,
        filename: offer.filename,
        sha1: offer.sha1 ?? undefined,
        project_id: m.project_id,
        version_id: offer.version_id,
        version_number: offer.version_number,
        project_title: m.project_title ?? undefined,
        icon_url: m.icon_url ?? undefined,
      });
      if (offer.filename !== m.filename) await api.removeInstanceMod(id, m.filename);
    }).catch((err) => window.alert(`Update fehlgeschlagen: ${errorText(err)}`));
  };

  if (loading && mods.length === 0) return <div className="hint">Lade Mods...</div>;
  if (listError && mods.length === 0)
    return <div className="hint">Mods konnten nicht geladen werden: {listError}</div>;
  if (mods.length === 0)
    return (
      <div className="hint">
        Keine Mods installiert. Geh zur <strong>Entdecken</strong>-Seite zum Browsen.
      </div>
    );
  return (
    <div className="installed-mods">
      {mods.map((m) => {
        const offer = offers.get(m.filename);
        const icon = safeImageSrc(m.icon_url);
        const off = busy === m.filename;
        return (
          <div key={`${m.filename}${m.enabled ? "" : ".disabled"}`} className={`installed-mod-row${m.enabled ? "" : " disabled"}`}>
            <div className="installed-mod-icon">{icon ? <img src={icon} alt="" /> : "⌬"}</div>
            <div className="installed-mod-info">
              <div className="installed-mod-name">{m.project_title ?? m.filename}</div>
              <div className="hint small mono">
                {m.version_number ?? modSizeText(m.size)}
                {m.enabled ? "" : " · deaktiviert"}
              </div>
            </div>
            <div className="installed-mod-actions">
              {offer && (
                <button
                  type="button"
                  className="btn primary small-btn mod-update-btn"
                  title={`Update auf ${offer.version_number}`}
                  disabled={off}
                  onClick={() => update(m)}
                >
                  <span>↑ {offer.version_number}</span>
                </button>
              )}
              <button
                type="button"
                className={`toggle-switch${m.enabled ? " on" : ""}`}
                title={m.enabled ? "Deaktivieren" : "Aktivieren"}
                disabled={off}
                onClick={() => toggle(m)}
              >
                <span className="toggle-knob" />
              </button>
              <button type="button" className="btn ghost danger" disabled={off} onClick={() => remove(m.filename)}>
                ✕
              </button>
            </div>
          </div>
        );
      })}
    </div>
  );
}
