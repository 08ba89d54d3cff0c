// The app-level store: one reducer over `AppState`, fed by the back end's events through one set
// of subscriptions made when the app starts.
import { createContext, useCallback, useContext, useEffect, useMemo, useReducer, type ReactNode } from "react";
import { api, onEvent } from "../api";
import { logFailure } from "../bridge";
import { INITIAL_APP_STATE, appReducer, type AppAction, type AppState } from "./appState";

export interface AppStore {
  state: AppState;
  dispatch: (action: AppAction) => void;
  /** Asks the back end for the accounts again; a failure keeps the ones shown. */
  reloadAccounts: () => void;
}

const StoreContext = createContext<AppStore | null>(null);

export function AppStoreProvider({ children }: { children: ReactNode }) {
  const [state, dispatch] = useReducer(appReducer, INITIAL_APP_STATE);

  const reloadAccounts = useCallback(() => {
    api.listAccounts().then((view) => dispatch({ type: "accounts", view }), logFailure("list_accounts"));
  }, []);

  useEffect(() => {
    reloadAccounts();
    const offs = [
      onEvent("auth:success", () => reloadAccounts()),
      onEvent("install:progress", (payload) => dispatch({ type: "progress", payload })),
      onEvent("game:log", (payload) => dispatch({ type: "log", payload })),
      onEvent("game:exit", (payload) => dispatch({ type: "exit", payload })),
    ];
    return () => offs.forEach((off) => off());
  }, [reloadAccounts]);

  const store = useMemo(() => ({ state, dispatch, reloadAccounts }), [state, reloadAccounts]);
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

export function useAppStore(): AppStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useAppStore outside AppStoreProvider");
  return store;
}
