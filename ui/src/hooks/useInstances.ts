import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../api";
import { logFailure } from "../bridge";
import type { Instance } from "../types";
import { useAlive } from "./useAlive";

export interface InstancesView {
  /** The last list the back end gave; empty until its first answer. */
  instances: Instance[];
  /** Whether a listing has answered yet. */
  listed: boolean;
  /** Lists again; resolves with the new list once it is shown, or null when none is. */
  reload: () => Promise<Instance[] | null>;
}

/**
 * The instances as the back end lists them: asked for when the component is first shown and on
 * every `reload()`. `onListed` sees each new list in the same step in which it is shown. A failed
 * listing keeps the list shown and goes to the page's log; an answer that lands after the
 * component left is dropped.
 */
export function useInstances(onListed?: (list: Instance[]) => void): InstancesView {
  const alive = useAlive();
  const [instances, setInstances] = useState<Instance[]>([]);
  const [listed, setListed] = useState(false);
  const latest = useRef(onListed);
  useEffect(() => {
    latest.current = onListed;
  });
  const reload = useCallback(
    () =>
      api.listInstances().then(
        (list) => {
          if (!alive() || !Array.isArray(list)) return null;
          setInstances(list);
          setListed(true);
          latest.current?.(list);
          return list;
        },
        (err: unknown) => {
          logFailure("list_instances")(err);
          return null;
        },
      ),
    [alive],
  );
  useEffect(() => {
    void reload();
  }, [reload]);
  return { instances, listed, reload };
}
