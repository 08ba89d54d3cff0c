// The page registry: one entry per page key, in navigation order. An entry without a view shows
// an empty content area.
import { useEffect, useState, type ComponentType, type ReactNode } from "react";
import {
  BookIcon,
  CogIcon,
  CompassIcon,
  HomeIcon,
  LockIcon,
  PersonLineIcon,
  ServerIcon,
  ShirtIcon,
  TeamIcon,
} from "./components/Icons";
import { bounded } from "./components/PageBoundary";
import { useAlive } from "./hooks/useAlive";
import type { PageKey, PageProps } from "./navigation";
import { HomePage } from "./pages/home/HomePage";

/**
 * A page that the first view does not show: its code is a chunk of its own, fetched and run on
 * the page's first visit, so that the start parses and keeps only the shell and Home. The content
 * area stays empty for the few milliseconds the embedded chunk takes; later visits show the page
 * at once. A chunk that cannot be loaded fails like a page that cannot be drawn.
 */
function onFirstVisit(load: () => Promise<ComponentType<PageProps>>): ComponentType<PageProps> {
  let view: ComponentType<PageProps> | null = null;
  let loading: Promise<ComponentType<PageProps>> | null = null;
  return function FirstVisit(props: PageProps) {
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    const [, setLoaded] = useState(false);
    const alive = useAlive();
    useEffect(() => {
      if (view) return;
      loading ??= load();
      loading.then(
        (loaded) => {
          view = loaded;
          if (alive()) setLoaded(true);
        },
        (error: unknown) => {
          loading = null;
          if (alive()) setFailure({ error });
        },
      );
    }, [alive]);
    if (failure) throw failure.error;
    const View = view;
    return View ? <View {...props} /> : null;
  };
}

const LibraryPage = onFirstVisit(() => import("./pages/library/LibraryPage").then((m) => m.LibraryPage));
const DiscoverPage = onFirstVisit(() => import("./pages/discover/DiscoverPage").then((m) => m.DiscoverPage));
const ServerPage = onFirstVisit(() => import("./pages/server/ServerPage").then((m) => m.ServerPage));
const AccountsPage = onFirstVisit(() => import("./pages/accounts/AccountsPage").then((m) => m.AccountsPage));
const TeamPage = onFirstVisit(() => import("./pages/team/TeamPage").then((m) => m.TeamPage));
const SkinPage = onFirstVisit(() => import("./pages/skin/SkinPage").then((m) => m.SkinPage));
const TuningPage = onFirstVisit(() => import("./pages/tuning/TuningPage").then((m) => m.TuningPage));
const SettingsPage = onFirstVisit(() => import("./pages/settings/SettingsPage").then((m) => m.SettingsPage));

export type { PageKey } from "./navigation";

export interface PageEntry {
  key: PageKey;
  label: string;
  accent: string;
  icon: ReactNode;
  view?: ComponentType<PageProps>;
}

export const PAGES: PageEntry[] = [
  { key: "home", label: "Home", accent: "var(--rose)", icon: <HomeIcon />, view: HomePage },
  { key: "library", label: "Modpacks", accent: "var(--red)", icon: <BookIcon />, view: LibraryPage },
  { key: "discover", label: "Entdecken", accent: "var(--amber)", icon: <CompassIcon />, view: bounded(DiscoverPage) },
  { key: "server", label: "Server", accent: "var(--green)", icon: <ServerIcon />, view: bounded(ServerPage) },
  { key: "accounts", label: "Accounts", accent: "var(--cyan)", icon: <PersonLineIcon />, view: AccountsPage },
  { key: "team", label: "Team", accent: "var(--violet)", icon: <TeamIcon />, view: bounded(TeamPage) },
  { key: "skin", label: "Skin", accent: "var(--orange)", icon: <ShirtIcon />, view: bounded(SkinPage) },
  { key: "tuning", label: "Tuning", accent: "var(--pink)", icon: <LockIcon />, view: bounded(TuningPage) },
  { key: "settings", label: "Einstellungen", accent: "var(--green)", icon: <CogIcon />, view: SettingsPage },
];

export function pageEntry(key: PageKey): PageEntry | undefined {
  return PAGES.find((p) => p.key === key);
}
