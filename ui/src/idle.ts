// The page's endless animations and the people in front of the window. The launcher stays open
// beside the game, and every frame it paints is taken from the game.
//
// Every endless animation holds while nobody watches it: while the window is not focused, is
// hidden or minimised, or a game of this launcher runs (the pause class, `--endless-play` and
// `--work-play` paused). Ambient motion (glows, pulses, the player card, the skin preview) also
// rests after REST_AFTER_MS without pointer or key input in the window and goes on with the next
// input (the rest class, `--endless-play` paused). Motion that shows work in progress (a spinner,
// a loading dot, a running progress bar) plays on while the window rests.
import { useEffect } from "react";

export const PAUSED_CLASS = "animations-paused";
export const RESTING_CLASS = "animations-resting";
export const REST_AFTER_MS = 30_000;
/** What counts as someone using the window. */
export const INPUT_EVENTS = ["pointermove", "pointerdown", "wheel", "keydown"] as const;

export function animationsPaused(focused: boolean, visible: boolean, gameRunning: boolean): boolean {
  return !focused || !visible || gameRunning;
}

/** Whether the ambient motion of a document whose root carries these classes stands still. */
export function ambientStill(classes: Pick<DOMTokenList, "contains">): boolean {
  return classes.contains(PAUSED_CLASS) || classes.contains(RESTING_CLASS);
}

/**
 * Calls `onRest(true)` once REST_AFTER_MS have passed without one of INPUT_EVENTS on `target`,
 * and `onRest(false)` at the next such input. An input only notes its time: the one timer looks
 * at that time when it runs out, so a stream of pointer moves costs no timer work. Returns the
 * function that stops watching.
 */
export function watchRest(target: EventTarget, onRest: (resting: boolean) => void): () => void {
  let lastInput = Date.now();
  let resting = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = (ms: number) => {
    timer = setTimeout(check, ms);
  };
  const check = () => {
    const left = lastInput + REST_AFTER_MS - Date.now();
    if (left > 0) return arm(left);
    timer = undefined;
    resting = true;
    onRest(true);
  };
  const onInput = () => {
    lastInput = Date.now();
    if (!resting) return;
    resting = false;
    onRest(false);
    arm(REST_AFTER_MS);
  };
  const options = { capture: true, passive: true };
  for (const name of INPUT_EVENTS) target.addEventListener(name, onInput, options);
  arm(REST_AFTER_MS);
  return () => {
    for (const name of INPUT_EVENTS) target.removeEventListener(name, onInput, options);
    if (timer !== undefined) clearTimeout(timer);
  };
}

/**
 * Keeps the document's pause and rest classes in step with focus, visibility, input in the window
 * and `gameRunning`.
 */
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

  useEffect(() => {
    const root = document.documentElement.classList;
    const stop = watchRest(window, (resting) => root.toggle(RESTING_CLASS, resting));
    return () => {
      stop();
      root.remove(RESTING_CLASS);
    };
  }, []);
}
