// Pausing the page's endless animations while nobody watches them: while the window is not
// focused, is hidden or minimised, or a game of this launcher runs. The launcher stays open
// beside the game, and every frame it paints is taken from the game.
import { useEffect } from "react";

export const PAUSED_CLASS = "animations-paused";

export function animationsPaused(focused: boolean, visible: boolean, gameRunning: boolean): boolean {
  return !focused || !visible || gameRunning;
}

/** Keeps the document's pause class in step with focus, visibility and `gameRunning`. */
export function useIdlePause(gameRunning: boolean): void {
  useEffect(() => {
    let focused = document.hasFocus();
    const update = () =>
      document.documentElement.classList.toggle(
        PAUSED_CLASS,
        animationsPaused(focused, document.visibilityState === "visible", gameRunning),
      );
    const onFocus = () => {
      focused = true;
      update();
    };
    const onBlur = () => {
      focused = false;
      update();
    };
    update();
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    document.addEventListener("visibilitychange", update);
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
      document.removeEventListener("visibilitychange", update);
    };
  }, [gameRunning]);
}
