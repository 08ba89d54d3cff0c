import { useCallback, useEffect, useState } from "react";
import { api, onEvent } from "./api";
import { PlayerCard } from "./components/PlayerCard";
import { Sidebar } from "./components/Sidebar";
import type { PageKey } from "./pages";
import { AccountsPage } from "./pages/AccountsPage";
import { DiscoverPage } from "./pages/DiscoverPage";
import { HomePage } from "./pages/HomePage";
import { LibraryPage } from "./pages/LibraryPage";
import { SettingsPage } from "./pages/SettingsPage";
import { TuningPage } from "./pages/TuningPage";
import type { AccountsView } from "./types";

const NO_ACCOUNTS: AccountsView = { accounts: [], active_uuid: null };

export function App() {
  const [page, setPage] = useState<PageKey>("home");
  const [accounts, setAccounts] = useState<AccountsView>(NO_ACCOUNTS);
  const [jumpTarget, setJumpTarget] = useState<string | null>(null);

  const reloadAccounts = useCallback(() => {
    api.listAccounts().then(
      (view) => setAccounts(view),
      () => {},
    );
  }, []);

  useEffect(() => {
    reloadAccounts();
    return onEvent("auth:success", () => reloadAccounts());
  }, [reloadAccounts]);

  const active = accounts.accounts.find((a) => a.uuid === accounts.active_uuid) ?? null;
  const openLibrary = (id?: string) => {
    setJumpTarget(id ?? null);
    setPage("library");
  };
  const openDiscover = () => setPage("discover");

  let content = null;
  switch (page) {
    case "home":
      content = <HomePage onOpenLibrary={openLibrary} onOpenDiscover={openDiscover} />;
      break;
    case "library":
      content = (
        <LibraryPage
          accounts={accounts}
          onNeedAccount={() => setPage("accounts")}
          jumpTarget={jumpTarget}
          onOpenDiscover={openDiscover}
        />
      );
      break;
    case "accounts":
      content = <AccountsPage accounts={accounts} onChange={reloadAccounts} />;
      break;
    case "settings":
      content = <SettingsPage />;
      break;
    case "tuning":
      content = <TuningPage />;
      break;
    case "discover":
      content = <DiscoverPage />;
      break;
    default:
      content = null;
  }

  return (
    <div className="app">
      <Sidebar page={page} onPage={setPage} account={active} />
      <main className="content">{content}</main>
      <PlayerCard account={active} />
    </div>
  );
}
