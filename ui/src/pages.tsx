// The page registry: one entry per page key, in navigation order. An entry without a view shows
// an empty content area.
import type { ComponentType, ReactNode } from "react";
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
import type { PageKey, PageProps } from "./navigation";
import { AccountsPage } from "./pages/AccountsPage";
import { DiscoverPage } from "./pages/DiscoverPage";
import { HomePage } from "./pages/HomePage";
import { LibraryPage } from "./pages/LibraryPage";
import { ServerPage } from "./pages/ServerPage";
import { SettingsPage } from "./pages/SettingsPage";
import { SkinPage } from "./pages/SkinPage";
import { TeamPage } from "./pages/TeamPage";
import { bounded } from "./components/PageBoundary";
import { TuningPage } from "./pages/TuningPage";

export type { PageKey } from "./navigation";

export interface PageEntry {
  key: PageKey;
  label: string;
  accent: string;
  icon: ReactNode;
  view?: ComponentType<PageProps>;
}

export const PAGES: PageEntry[] = [
  { key: "home", label: "Home", accent: "#ff5d8f", icon: <HomeIcon />, view: HomePage },
  { key: "library", label: "Modpacks", accent: "#ef4360", icon: <BookIcon />, view: LibraryPage },
  { key: "discover", label: "Entdecken", accent: "#f5a93b", icon: <CompassIcon />, view: bounded(DiscoverPage) },
  { key: "server", label: "Server", accent: "#2fd17b", icon: <ServerIcon />, view: bounded(ServerPage) },
  { key: "accounts", label: "Accounts", accent: "#06b6d4", icon: <PersonLineIcon />, view: AccountsPage },
  { key: "team", label: "Team", accent: "#a78bfa", icon: <TeamIcon />, view: bounded(TeamPage) },
  { key: "skin", label: "Skin", accent: "#ff8a4c", icon: <ShirtIcon />, view: bounded(SkinPage) },
  { key: "tuning", label: "Tuning", accent: "#ec4899", icon: <LockIcon />, view: bounded(TuningPage) },
  { key: "settings", label: "Einstellungen", accent: "#2fd17b", icon: <CogIcon />, view: SettingsPage },
];

export function pageEntry(key: PageKey): PageEntry | undefined {
  return PAGES.find((p) => p.key === key);
}
