import { useState } from "react";
import { errorText } from "../../../bridge";
import { useAlive } from "../../../hooks/useAlive";

/**
 * The action of a Tuning section: busy while it runs, then the text its answer gives, or
 * "Fehler: …" when it failed; `onDone` follows a success.
 */
export function useSectionAction() {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const alive = useAlive();
  const run = <T>(work: () => Promise<T>, said: (answer: T) => string, onDone: () => void) => {
    setBusy(true);
    setMessage(null);
    work()
      .then(
        (answer) => {
          if (!alive()) return;
          setMessage(said(answer));
          onDone();
        },
        (err: unknown) => alive() && setMessage(`Fehler: ${errorText(err)}`),
      )
      .finally(() => alive() && setBusy(false));
  };
  return { busy, message, run };
}
