import { useEffect, useState } from "react";
import { ambientStill } from "../../idle";

const TICK_MS = 60;

/**
 * A tick counter that runs while its component is shown and the page's ambient motion plays: it
 * holds still while the window is unfocused or hidden or a game runs, and while the window rests
 * (idle.ts).
 */
export function useTick(): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    let timer: number | null = null;
    const sync = () => {
      const still = document.hidden || ambientStill(document.documentElement.classList);
      if (still && timer !== null) {
        window.clearInterval(timer);
        timer = null;
      } else if (!still && timer === null) {
        timer = window.setInterval(() => setTick((t) => t + 1), TICK_MS);
      }
    };
    sync();
    const watch = new MutationObserver(sync);
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    document.addEventListener("visibilitychange", sync);
    return () => {
      watch.disconnect();
      document.removeEventListener("visibilitychange", sync);
      if (timer !== null) window.clearInterval(timer);
    };
  }, []);
  return tick;
}
