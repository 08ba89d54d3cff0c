import type { ReactNode } from "react";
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

export type PageKey =
  | "home"
  | "library"
  | "discover"
  | "server"
  | "accounts"
  | "team"
  | "skin"
  | "tuning"
  | "settings";

export const PAGES: { key: PageKey; label: string; accent: string; icon: ReactNode }[] = [
  { key: "home", label: "Home", accent: "#ff5d8f", icon: <HomeIcon /> },
  { key: "library", label: "Modpacks", accent: "#ef4360", icon: <BookIcon /> },
  { key: "discover", label: "Entdecken", accent: "#f5a93b", icon: <CompassIcon /> },
  { key: "server", label: "Server", accent: "#2fd17b", icon: <ServerIcon /> },
  { key: "accounts", label: "Accounts", accent: "#06b6d4", icon: <PersonLineIcon /> },
  { key: "team", label: "Team", accent: "#a78bfa", icon: <TeamIcon /> },
  { key: "skin", label: "Skin", accent: "#ff8a4c", icon: <ShirtIcon /> },
  { key: "tuning", label: "Tuning", accent: "#ec4899", icon: <LockIcon /> },
  { key: "settings", label: "Einstellungen", accent: "#2fd17b", icon: <CogIcon /> },
];
