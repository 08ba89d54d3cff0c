// The Accounts page: the sign-in, and the signed-in accounts to activate or remove.
import { useEffect, useReducer } from "react";
import { api, onEvent } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { MicrosoftIcon, PersonIcon } from "../../components/Icons";
import { PageHeader } from "../../components/PageHeader";
import { useAppStore } from "../../store/AppStore";
import { AccountCard } from "./AccountCard";
import { signInReducer } from "./accountsState";

export function AccountsPage() {
  const { state: app, reloadAccounts: onChange } = useAppStore();
  const [status, dispatch] = useReducer(signInReducer, { kind: "idle" });

  useEffect(() => {
    const offs = [
      onEvent("auth:success", () => {
        dispatch({ type: "authSuccess" });
        onChange();
      }),
      onEvent("auth:error", (msg) => dispatch({ type: "authError", message: String(msg) })),
    ];
    return () => offs.forEach((off) => off());
  }, [onChange]);

  const signIn = () => {
    dispatch({ type: "start" });
    api.authOpenWindow().catch((err) => dispatch({ type: "openFailed", message: errorText(err) }));
  };

  const activate = (uuid: string) =>
    api.setActiveAccount(uuid).then(
      () => onChange(),
      logFailure("set_active_account"),
    );

  const remove = (uuid: string, username: string) => {
    if (!window.confirm(`Account "${username}" entfernen?`)) return;
    api.removeAccount(uuid).then(
      () => onChange(),
      logFailure("remove_account"),
    );
  };

  const { accounts, active_uuid } = app.accounts;
  return (
    <div className="page accounts-page">
      <PageHeader title="Accounts" hint="Mit deinem Microsoft / Mojang-Account anmelden">
        <button type="button" className="btn primary big" disabled={status.kind === "opening"} onClick={signIn}>
          {status.kind === "opening" ? (
            <>
              <span className="spinner" />
              Login-Fenster offen...
            </>
          ) : (
            <>
              <MicrosoftIcon />
              Mit Microsoft anmelden
            </>
          )}
        </button>
      </PageHeader>
      {status.kind === "error" && (
        <div className="error-box">
          <div>
            <strong>Login fehlgeschlagen</strong>
            <div>{status.message}</div>
          </div>
          <button type="button" className="btn ghost" onClick={() => dispatch({ type: "dismiss" })}>
            OK
          </button>
        </div>
      )}
      <div className="account-list">
        {accounts.length === 0 ? (
          <div className="empty">
            <div className="empty-icon">
              <PersonIcon />
            </div>
            <div>Noch kein Account verbunden.</div>
            <button type="button" className="btn primary" onClick={signIn}>
              Jetzt anmelden
            </button>
          </div>
        ) : (
          accounts.map((acc) => (
            <AccountCard
              key={acc.uuid}
              account={acc}
              active={acc.uuid === active_uuid}
              onActivate={() => activate(acc.uuid)}
              onRemove={() => remove(acc.uuid, acc.username)}
            />
          ))
        )}
      </div>
    </div>
  );
}
