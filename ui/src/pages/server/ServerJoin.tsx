import { useState } from "react";
import { api } from "../../api";
import { errorText } from "../../bridge";
import { useLater } from "../../hooks/useLater";
import type { Instance } from "../../types";
import { JoinPicker } from "./JoinPicker";
import { joinTarget, type ServerStatus } from "./serverStatus";

type JoinState = "idle" | "launching" | "launched" | "error";

/** The banner's join column: start the chosen instance straight onto the server. */
export function ServerJoin(props: {
  host: string;
  status: ServerStatus | null;
  online: boolean;
  instances: Instance[];
  selected: Instance | null;
  onSelect: (id: string) => void;
}) {
  const { selected, online } = props;
  const [join, setJoin] = useState<JoinState>("idle");
  const [joinError, setJoinError] = useState<string | null>(null);
  const later = useLater();

  const doJoin = () => {
    if (!selected || join === "launching" || !online) return;
    setJoin("launching");
    setJoinError(null);
    api.launchInstance(selected.id, joinTarget(props.status, props.host)).then(
      () => {
        setJoin("launched");
        later(() => setJoin("idle"), 4000);
      },
      (err) => {
        setJoinError(errorText(err));
        setJoin("error");
      },
    );
  };

  if (props.instances.length === 0) {
    return (
      <div className="server-banner-join">
        <p className="hint small" style={{ textAlign: "right" }}>
          Kein Modpack vorhanden.
          <br />
          Erstell erst eins in der Bibliothek.
        </p>
      </div>
    );
  }
  return (
    <div className="server-banner-join">
      <button
        type="button"
        className="btn primary big join-btn"
        title={selected ? `Startet ${selected.name} und joined direkt` : ""}
        disabled={!selected || join === "launching" || !online}
        onClick={doJoin}
      >
        {join === "launching" ? (
          <>
            <span className="spinner" />
            Starte…
          </>
        ) : join === "launched" ? (
          "✓ Gestartet"
        ) : (
          "🚀 Direkt beitreten"
        )}
      </button>
      {selected && <JoinPicker instances={props.instances} selected={selected} onSelect={props.onSelect} />}
      {joinError !== null && <p className="hint small join-error">{joinError}</p>}
    </div>
  );
}
