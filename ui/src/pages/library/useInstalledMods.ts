// The installed mods of an instance: the listing, the update offers from the catalogue, and
// switching, removing and updating a mod.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { chosenFile, readVersions } from "../../catalogue";
import { modrinthProjectVersions } from "../../modrinth";
import type { Instance, InstalledMod } from "../../types";

export interface Offer {
  version_id: string;
  version_number: string;
  url: string;
  filename: string;
  sha1: string | null;
}

export interface InstalledModsView {
  mods: InstalledMod[];
  loading: boolean;
  /** Why the last listing failed. */
  listError: string | null;
  /** File name -> the catalogue's newer version. */
  offers: Map<string, Offer>;
  /** The file whose action runs. */
  busy: string | null;
  toggle: (m: InstalledMod) => void;
  remove: (file: string) => void;
  update: (m: InstalledMod) => void;
}

/**
 * For every mod from the catalogue, the first version the catalogue lists for this game version
 * and loader, when it is another than the installed one; a failed request gives no offer.
 */
async function offersFor(mods: InstalledMod[], gameVersion: string, loader: string | null): Promise<Map<string, Offer>> {
  const found = new Map<string, Offer>();
  await Promise.all(
    mods
      .filter((m) => m.project_id && m.version_id)
      .map(async (m) => {
        try {
          const first = readVersions(await modrinthProjectVersions(m.project_id as string, gameVersion, loader))[0];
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
  return found;
}

export function useInstalledMods(instance: Instance): InstalledModsView {
  const { id, loader, version_id: gameVersion } = instance;
  const [mods, setMods] = useState<InstalledMod[]>([]);
  const [loading, setLoading] = useState(true);
  const [listError, setListError] = useState<string | null>(null);
  const [offers, setOffers] = useState<Map<string, Offer>>(() => new Map());
  const [busy, setBusy] = useState<string | null>(null);
  // Another instance, loader or game version is listed from scratch.
  const listing = JSON.stringify([id, loader, gameVersion]);
  const [listingShown, setListingShown] = useState(listing);
  if (listingShown !== listing) {
    setListingShown(listing);
    setMods([]);
    setListError(null);
    setOffers(new Map());
    setLoading(true);
  }
  // Answers for another instance, loader or game version than the one shown are dropped.
  const shown = useRef(listing);
  useLayoutEffect(() => {
    shown.current = listing;
  }, [listing]);

  // Lists the mods, then looks for their offers; the caller marks the loading.
  const reload = useCallback(async () => {
    let listed: InstalledMod[];
    try {
      listed = await api.listInstanceMods(id);
    } catch (err) {
      // A failed listing ends the loading and says why, instead of loading for ever.
      if (shown.current === listing) {
        setListError(errorText(err));
        setLoading(false);
      }
      return;
    }
    if (shown.current !== listing || !Array.isArray(listed)) return;
    setListError(null);
    setMods(listed);
    setLoading(false);
    const found = await offersFor(listed, gameVersion, loader === "vanilla" ? null : loader);
    if (shown.current === listing) setOffers(found);
  }, [id, loader, gameVersion, listing]);

  useEffect(() => {
    reload().catch(logFailure("list_instance_mods"));
  }, [reload]);

  // The busy mark is one value; the list is read again only after an action worked. A failed
  // action says so in the page's message box.
  const run = (file: string, action: () => Promise<unknown>, failure: string) => {
    setBusy(file);
    (async () => {
      try {
        await action();
        setLoading(true);
        await reload();
      } finally {
        setBusy(null);
      }
    })().catch((err: unknown) => window.alert(`${failure}: ${errorText(err)}`));
  };

  const toggle = (m: InstalledMod) =>
    run(
      m.filename,
      () => api.setModEnabled(id, m.filename, !m.enabled),
      `Mod konnte nicht ${m.enabled ? "deaktiviert" : "aktiviert"} werden`,
    );

  const remove = (file: string) => {
    if (!window.confirm(`"${file}" entfernen?`)) return;
    run(file, () => api.removeInstanceMod(id, file), "Mod konnte nicht entfernt werden");
  };

  // The new file goes in first; the old one is removed only once that worked, and only when its
  // name differs (the install replaced it otherwise).
  const update = (m: InstalledMod) => {
    const offer = offers.get(m.filename);
    if (!offer || !m.project_id) return;
    run(
      m.filename,
      async () => {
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
      },
      "Update fehlgeschlagen",
    );
  };

  return { mods, loading, listError, offers, busy, toggle, remove, update };
}
