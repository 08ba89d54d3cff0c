import { useMemo, useState } from "react";
import { PlayerCard } from "./components/PlayerCard";
import { Sidebar } from "./components/Sidebar";
import { UpdatePill } from "./components/UpdatePill";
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
  // The store changes with every game output line; the parts that do not read it keep their
  // elements, so that React leaves them alone.
  const sidebar = useMemo(() => <Sidebar page={page} onPage={setPage} account={active} />, [page, active]);
  const content = useMemo(() => View && <View key={page} nav={nav} />, [View, page, nav]);
  const card = useMemo(() => <PlayerCard account={active} />, [active]);
  const notice = useMemo(() => <UpdatePill />, []);
  // With a player card the page keeps a clear column for it (frame.css).
  return (
    <div className={active ? "app has-card" : "app"}>
      {sidebar}
      <main className="content">{content}</main>
      {card}
      {notice}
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
