import { useCallback, useEffect, useRef } from "react";

/**
 * `later(fn, ms)` runs `fn` after `ms` milliseconds, unless the component has left by then (a
 * short-lived mark such as "✓ kopiert" that turns back).
 */
export function useLater(): (fn: () => void, ms: number) => void {
  const timers = useRef<number[]>([]);
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((t) => window.clearTimeout(t));
  }, []);
  return useCallback((fn: () => void, ms: number) => {
    timers.current.push(window.setTimeout(fn, ms));
  }, []);
}
