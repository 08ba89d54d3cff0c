import { useEffect, useReducer } from "react";
import { api, onEvent } from "../../api";
import { signInReducer } from "./accountsState";
import { errorText, logFailure } from "../../bridge";
import { avatarUrl, safeImageSrc } from "../../config";
import { MicrosoftIcon, PersonIcon } from "../../components/Icons";
import { useAppStore } from "../../store/AppStore";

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
      <header className="page-header">
        <div>
          <h1>Accounts</h1>
          <p className="hint">Mit deinem Microsoft / Mojang-Account anmelden</p>
        </div>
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
      </header>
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
          accounts.map((acc) => {
            const isActive = acc.uuid === active_uuid;
            const src = safeImageSrc(avatarUrl(acc.uuid, 64, true));
            return (
              <div key={acc.uuid} className={isActive ? "account-card active" : "account-card"}>
                {src && (
                  <img src={src} alt="" width={56} height={56} style={{ width: 56, height: 56, borderRadius: 8 }} />
                )}
                <div className="account-info">
                  <div className="username">{acc.username}</div>
                  <div className="hint mono">{acc.uuid}</div>
                </div>
                <div className="account-actions">
                  {isActive ? (
                    <span className="tag active">aktiv</span>
                  ) : (
                    <button type="button" className="btn" onClick={() => activate(acc.uuid)}>
                      Aktivieren
                    </button>
                  )}
                  <button type="button" className="btn ghost danger" onClick={() => remove(acc.uuid, acc.username)}>
                    Entfernen
                  </button>
                </div>
              </div>
            );
          })
        )}
      </div>
    </div>
  );
}
