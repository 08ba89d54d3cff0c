import { avatarUrl, safeImageSrc } from "../../config";
import type { Account } from "../../types";

/** One signed-in account: its head, name and uuid, and what can be done with it. */
export function AccountCard(props: { account: Account; active: boolean; onActivate: () => void; onRemove: () => void }) {
  const acc = props.account;
  const src = safeImageSrc(avatarUrl(acc.uuid, 64, true));
  return (
    <div className={props.active ? "account-card active" : "account-card"}>
      {src && <img src={src} alt="" width={56} height={56} style={{ width: 56, height: 56, borderRadius: 8 }} />}
      <div className="account-info">
        <div className="username">{acc.username}</div>
        <div className="hint mono">{acc.uuid}</div>
      </div>
      <div className="account-actions">
        {props.active ? (
          <span className="tag active">aktiv</span>
        ) : (
          <button type="button" className="btn" onClick={props.onActivate}>
            Aktivieren
          </button>
        )}
        <button type="button" className="btn ghost danger" onClick={props.onRemove}>
          Entfernen
        </button>
      </div>
    </div>
  );
}
