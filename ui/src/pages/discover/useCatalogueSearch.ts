import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../bridge";
import { readHits, type SearchHit } from "../../catalogue";
import { modrinthSearch, type ProjectType } from "../../modrinth";

export const SEARCH_DEBOUNCE_MS = 250;

export interface CatalogueSearch {
  /** The hits of the last search that answered; kept while a newer one runs. */
  hits: SearchHit[];
  /** Whether the search for the current filters has not answered yet. */
  searching: boolean;
  /** The failure of the search for the current filters. */
  error: string | null;
}

/**
 * The catalogue search of the Discover page: every change of the filters searches again once
 * they have held still for SEARCH_DEBOUNCE_MS; only the answer to the newest filters counts. The
 * loader takes part only on the mods tab.
 */
export function useCatalogueSearch(
  type: ProjectType,
  query: string,
  gameVersion: string,
  loader: string,
  categories: string[],
): CatalogueSearch {
  // One request per change of the filters; its identity tells its answer from older ones.
  const request = useMemo(
    () => ({ type, query, gameVersion, loader, categories }),
    [type, query, gameVersion, loader, categories],
  );
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [answered, setAnswered] = useState<{ request: typeof request; error: string | null } | null>(null);

  useEffect(() => {
    let newest = true;
    const timer = window.setTimeout(() => {
      modrinthSearch(request.type, request.query, {
        gameVersion: request.gameVersion || null,
        loader: request.type === "mod" ? request.loader : null,
        categories: request.categories,
      }).then(
        (answer) => {
          if (!newest) return;
          setHits(readHits(answer));
          setAnswered({ request, error: null });
        },
        (err: unknown) => {
          if (newest) setAnswered({ request, error: errorText(err) });
        },
      );
    }, SEARCH_DEBOUNCE_MS);
    return () => {
      newest = false;
      window.clearTimeout(timer);
    };
  }, [request]);

  const done = answered !== null && answered.request === request;
  return { hits, searching: !done, error: done ? answered.error : null };
}
