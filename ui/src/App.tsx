import { useMemo, useState } from "react";
import { PlayerCard } from "./components/PlayerCard";
import { Sidebar } from "./components/Sidebar";
import type { Navigation, PageKey } from "./navigation";
import { pageEntry } from "./pages";
import { AppStoreProvider, useAppStore } from "./store/AppStore";
import { activeAccount, anyGameRunning } from "./store/appState";
import { useIdlePause } from "./idle";

function Shell() {
  const { state } = useAppStore();
  useIdlePause(anyGameRunning(state.runs));
  const [page, setPage] = useState<PageKey>("home");
  const [libraryTarget, setLibraryTarget] = useState<string | null>(null);

  const nav = useMemo<Navigation>(
    () => ({
      page,
      libraryTarget,
      show: setPage,
      openLibrary: (id?: string) => {
        setLibraryTarget(id ?? null);
        setPage("library");
      },
    }),
    [page, libraryTarget],
  );

  const active = activeAccount(state.accounts);
  const View = pageEntry(page)?.view;
  return (
    <div className="app">
      <Sidebar page={page} onPage={setPage} account={active} />
      <main className="content">{View && <View key={page} nav={nav} />}</main>
      <PlayerCard account={active} />
    </div>
  );
}

export function App() {
  return (
    <AppStoreProvider>
      <Shell />
    </AppStoreProvider>
  );
}
