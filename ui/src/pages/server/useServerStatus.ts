import { useEffect, useState } from "react";
import { errorText } from "../../bridge";
import { useAlive } from "../../hooks/useAlive";
import { fetchStatus, POLL_MS, type ServerStatus } from "./serverStatus";

export interface StatusView {
  /** The last status that answered; kept when a later poll fails. */
  status: ServerStatus | null;
  /** The failure of the last poll, or null when it answered. */
  error: string | null;
  /** Whether no poll has ended yet. */
  loading: boolean;
}

/** The community server's status, asked for at once and every POLL_MS while the page is shown. */
export function useServerStatus(host: string): StatusView {
  const [view, setView] = useState<StatusView>({ status: null, error: null, loading: true });
  const alive = useAlive();
  useEffect(() => {
    const poll = () =>
      fetchStatus(host).then(
        (status) => alive() && setView({ status, error: null, loading: false }),
        (err: unknown) => alive() && setView((v) => ({ ...v, error: errorText(err), loading: false })),
      );
    poll();
    const timer = window.setInterval(poll, POLL_MS);
    return () => window.clearInterval(timer);
  }, [host, alive]);
  return view;
}
