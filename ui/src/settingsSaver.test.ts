import { describe, expect, it } from "vitest";
import { LatestSaver } from "./settingsSaver";

describe("settings saves", () => {
  it("one save at a time, the latest change wins, each success reported", async () => {
    const started: number[] = [];
    const resolvers: ((ok: boolean) => void)[] = [];
    let saved = 0;
    const saver = new LatestSaver<number>(
      (v) =>
        new Promise((res, rej) => {
          started.push(v);
          resolvers.push((ok) => (ok ? res(null) : rej("disk full")));
        }),
      () => saved++,
    );
    saver.submit(1);
    saver.submit(2);
    saver.submit(3);
    expect(started).toEqual([1]);
    resolvers[0](false);
    await Promise.resolve();
    await Promise.resolve();
    expect(started).toEqual([1, 3]);
    expect(saved).toBe(0);
    saver.submit(4);
    resolvers[1](true);
    await Promise.resolve();
    await Promise.resolve();
    expect(started).toEqual([1, 3, 4]);
    resolvers[2](true);
    await Promise.resolve();
    await Promise.resolve();
    expect(saved).toBe(2);
    saver.submit(5);
    expect(started).toEqual([1, 3, 4, 5]);
  });
});
