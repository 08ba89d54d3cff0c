import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { INPUT_EVENTS, REST_AFTER_MS, ambientStill, PAUSED_CLASS, RESTING_CLASS, watchRest } from "./idle";

describe("the window rests without input", () => {
  let target: EventTarget;
  let changes: boolean[];
  let stop: () => void;
  const input = (name: string) => target.dispatchEvent(new Event(name));

  beforeEach(() => {
    vi.useFakeTimers();
    target = new EventTarget();
    changes = [];
    stop = watchRest(target, (resting) => changes.push(resting));
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it("rests 30 s after the start, not before", () => {
    vi.advanceTimersByTime(REST_AFTER_MS - 1);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([true]);
    vi.advanceTimersByTime(10 * REST_AFTER_MS);
    expect(changes).toEqual([true]);
  });

  it.each(INPUT_EVENTS.map((name) => [name]))("%s postpones the rest and ends it", (name) => {
    vi.advanceTimersByTime(20_000);
    input(name);
    vi.advanceTimersByTime(REST_AFTER_MS - 1);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([true]);
    input(name);
    expect(changes).toEqual([true, false]);
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(changes).toEqual([true, false, true]);
  });

  it.each([["focus"], ["blur"], ["scroll"], ["pointerup"], ["visibilitychange"]])(
    "%s is not input: it neither postpones nor ends the rest",
    (name) => {
      vi.advanceTimersByTime(REST_AFTER_MS - 1);
      input(name);
      vi.advanceTimersByTime(1);
      expect(changes).toEqual([true]);
      input(name);
      expect(changes).toEqual([true]);
    },
  );

  it("a stream of pointer moves keeps one timer", () => {
    for (let i = 0; i < 1000; i++) {
      vi.advanceTimersByTime(25);
      input("pointermove");
    }
    expect(vi.getTimerCount()).toBe(1);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(changes).toEqual([true]);
  });

  it("stopping removes the timer and the listeners", () => {
    stop();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(REST_AFTER_MS);
    input("keydown");
    expect(changes).toEqual([]);
  });
});

describe("ambient motion", () => {
  it.each([
    [[], false],
    [[PAUSED_CLASS], true],
    [[RESTING_CLASS], true],
    [[PAUSED_CLASS, RESTING_CLASS], true],
  ])("stands still with classes %j: %s", (classes, still) => {
    expect(ambientStill({ contains: (c: string) => classes.includes(c) })).toBe(still);
  });
});

// Every endless animation of the stylesheet follows one of the two play states; one without
// would go on drawing while nobody watches.
describe("endless animations of the stylesheet", () => {
  const dir = new URL("./", import.meta.url);
  const rules = (readdirSync(dir, { recursive: true }) as string[])
    .filter((f) => f.endsWith(".css"))
    .flatMap((f) =>
      readFileSync(new URL(f, dir), "utf8")
        .replace(/\/\*[\s\S]*?\*\//g, "")
        .split("}")
        .map((block) => block.split("{"))
        .filter((parts) => parts.length >= 2)
        .map((parts) => ({
          file: f,
          selector: parts[parts.length - 2].trim().split("\n").pop()!.trim(),
          body: parts[parts.length - 1],
        })),
    );
  const endless = rules.filter((r) => /animation\s*:[^;]*\binfinite\b/.test(r.body));

  it("exist", () => expect(endless.length).toBeGreaterThan(10));
  it.each(endless.map((r) => [`${r.file} ${r.selector}`, r.body]))("%s has a play state", (_, body) => {
    expect(body).toMatch(/animation-play-state\s*:[^;]*var\(--(endless|work)-play\)/);
  });
});
