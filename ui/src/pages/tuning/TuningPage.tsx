// The Tuning page: a code form until the back end confirms the access code, then the panel of
// performance switches for one chosen instance.
import { useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import { useAlive } from "../../hooks/useAlive";
import { UNLOCK_KEY } from "./tuning";
import { TuningPanel } from "./TuningPanel";

function storedUnlock(): boolean {
  try {
    return window.sessionStorage.getItem(UNLOCK_KEY) === "yes";
  } catch {
    return false;
  }
}

export function TuningPage() {
  const [unlocked, setUnlocked] = useState(storedUnlock);
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const alive = useAlive();

  const unlock = () => {
    setError(null);
    setChecking(true);
    api.tuningCheckPassword(code).then(
      (ok) => {
        if (!alive()) return;
        setChecking(false);
        if (!ok) {
          setError("Falsches Passwort");
          return;
        }
        window.sessionStorage.setItem(UNLOCK_KEY, "yes");
        setUnlocked(true);
      },
      (err) => {
        if (!alive()) return;
        setChecking(false);
        setError(errorText(err));
      },
    );
  };

  if (unlocked) {
    return (
      <TuningPanel
        onLock={() => {
          window.sessionStorage.removeItem(UNLOCK_KEY);
          setUnlocked(false);
        }}
      />
    );
  }
  return (
    <div className="page tuning-page">
      <div className="tuning-lock">
        <div className="lock-icon">🔒</div>
        <h2>Tuning — gesperrt</h2>
        <p className="muted">Dieser Bereich ist passwortgeschützt.</p>
        <input
          type="password"
          placeholder="Passwort"
          autoFocus
          value={code}
          onChange={(e) => setCode(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !checking) unlock();
          }}
        />
        {error && <div className="alert error">{error}</div>}
        <button type="button" className="btn primary" disabled={checking || code === ""} onClick={unlock}>
          {checking ? "Prüfe..." : "Entsperren"}
        </button>
      </div>
    </div>
  );
}
