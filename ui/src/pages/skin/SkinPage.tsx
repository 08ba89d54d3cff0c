// The Skin page: the account's current skin, and a new one checked and uploaded to Mojang, or a
// reset to the default.
import { useEffect, useRef, useState } from "react";
import { api } from "../../api";
import { errorText, logFailure } from "../../bridge";
import { activeAccount } from "../../store/appState";
import { useAppStore } from "../../store/AppStore";
import type { SkinInfo } from "../../types";
import { CurrentSkinCard, NewSkinCard, SkinSources } from "./SkinCards";
import { checkSkinFile, type ChosenSkin } from "./skinFile";

function readSkinInfo(v: unknown): SkinInfo | null {
  if (!v || typeof v !== "object") return null;
  const o = v as Record<string, unknown>;
  return { url: typeof o.url === "string" ? o.url : "", variant: o.variant === "slim" ? "slim" : "classic" };
}

/** The skin of the account with this uuid (none when signed out), and what changes it. */
function useSkinEditor(uuid: string | null) {
  const [current, setCurrent] = useState<SkinInfo | null>(null);
  const [chosen, setChosen] = useState<ChosenSkin | null>(null);
  const [variant, setVariant] = useState<"classic" | "slim">("classic");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  // Where the texts stand: beside the drop zone for the file check and the upload, under the
  // reset button for the reset, so that they appear where the player acted.
  const [messagesAt, setMessagesAt] = useState<"new" | "current">("new");
  // The account whose answers may still land; answers for any other are dropped.
  const live = useRef<string | null>(null);

  // Another account starts afresh.
  const [shownFor, setShownFor] = useState(uuid);
  if (shownFor !== uuid) {
    setShownFor(uuid);
    setCurrent(null);
    setChosen(null);
    setError(null);
    setSuccess(null);
  }

  useEffect(() => {
    live.current = uuid;
    if (!uuid) return;
    api.skinCurrent(uuid).then(
      (v) => {
        if (live.current !== uuid) return;
        const info = readSkinInfo(v);
        setCurrent(info);
        if (info) setVariant(info.variant === "slim" ? "slim" : "classic");
      },
      logFailure("skin_current"),
    );
    return () => {
      live.current = null;
    };
  }, [uuid]);

  const refresh = async (forUuid: string) => {
    const v = await api.skinCurrent(forUuid);
    if (live.current === forUuid) setCurrent(readSkinInfo(v));
  };

  const check = (file: File | undefined) => {
    if (!file) return;
    const forUuid = uuid;
    void checkSkinFile(file).then((r) => {
      if (live.current !== forUuid) return;
      setMessagesAt("new");
      if (!r.ok) {
        setError(r.error);
        return;
      }
      setError(null);
      setSuccess(null);
      setChosen(r.file);
    });
  };

  const upload = async () => {
    if (!uuid || !chosen || busy) return;
    setBusy(true);
    setMessagesAt("new");
    setError(null);
    setSuccess(null);
    try {
      await api.skinUpload(uuid, variant, chosen.base64);
      if (live.current !== uuid) return;
      setSuccess("Skin hochgeladen! Bis Mojang ihn überall ausspielt kann es 1-2 Min dauern.");
      setChosen(null);
      await refresh(uuid);
    } catch (err) {
      if (live.current === uuid) setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const reset = async () => {
    if (!uuid || busy) return;
    if (!window.confirm("Skin wirklich auf Default (Steve) zurücksetzen?")) return;
    setBusy(true);
    setMessagesAt("current");
    setError(null);
    setSuccess(null);
    try {
      await api.skinReset(uuid);
      if (live.current !== uuid) return;
      setSuccess("Skin auf Default zurückgesetzt.");
      await refresh(uuid);
    } catch (err) {
      if (live.current === uuid) setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  return { current, chosen, variant, setVariant, busy, error, success, messagesAt, check, upload, reset };
}

export function SkinPage() {
  const { state: app } = useAppStore();
  const account = activeAccount(app.accounts);
  const skin = useSkinEditor(account?.uuid ?? null);

  if (!account) {
    return (
      <div className="page">
        <h1>Skin</h1>
        <div className="empty-state">Du musst eingeloggt sein um deinen Skin zu ändern.</div>
      </div>
    );
  }

  const messages = (
    <>
      {skin.error !== null && <div className="alert error">{skin.error}</div>}
      {skin.success !== null && <div className="alert ok">{skin.success}</div>}
    </>
  );
  return (
    <div className="page skin-page">
      <h1>Skin</h1>
      <p className="muted">Lade einen Skin direkt zu Mojang hoch. Funktioniert für alle Microsoft-Accounts.</p>
      <div className="skin-grid">
        <CurrentSkinCard
          account={account}
          skinUrl={skin.current?.url ?? ""}
          variant={skin.current?.variant ?? "classic"}
          busy={skin.busy}
          onReset={() => void skin.reset()}
          messages={skin.messagesAt === "current" && messages}
        />
        <NewSkinCard
          chosen={skin.chosen}
          variant={skin.variant}
          busy={skin.busy}
          onVariant={skin.setVariant}
          onFile={skin.check}
          onUpload={() => void skin.upload()}
          messages={skin.messagesAt === "new" && messages}
        />
      </div>
      <SkinSources />
    </div>
  );
}
