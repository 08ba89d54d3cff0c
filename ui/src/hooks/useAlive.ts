import { useCallback, useEffect, useRef } from "react";

/**
 * Whether the component is still shown. An answer that lands after it left is dropped: its
 * handler asks `alive()` first. The function stays the same for the component's whole life.
 */
export function useAlive(): () => boolean {
  const alive = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return useCallback(() => alive.current, []);
}
