// Which page is shown, and the jumps between pages.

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

export interface Navigation {
  page: PageKey;
  /** The instance the Library page selects when it opens; kept until the next open-library jump. */
  libraryTarget: string | null;
  show: (page: PageKey) => void;
  /** Opens the Library page with that instance selected, or with none. */
  openLibrary: (instanceId?: string) => void;
}

/** What every page of the registry receives. */
export interface PageProps {
  nav: Navigation;
}
