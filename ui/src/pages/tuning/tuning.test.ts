import { describe, expect, it } from "vitest";
import { SaveQueue } from "../../settingsSaver";
import { packSizeText, pvpMessage, ramMarkerPercent, ramZone, resetMessage } from "./tuning";

describe("tuning texts", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1535, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [1572864, "1.5 MB"],
    [1101005, "1.1 MB"],
  ])("pack size %d", (n, text) => expect(packSizeText(n)).toBe(text));

  it.each([
    [0, "green"],
    [8192, "green"],
    [8704, "yellow"],
    [16384, "yellow"],
    [16896, "red"],
  ])("RAM zone of %d MB", (mb, key) => expect(ramZone(mb / 1024).key).toBe(key));

  it("puts the marker on the bar, at most at its right end", () => {
    expect(ramMarkerPercent(8192)).toBe(25);
    expect(ramMarkerPercent(40960)).toBe(100);
  });

  it("says what the PvP boost did", () => {
    expect(pvpMessage(true, { disabled: [], enabled: [] })).toBe("0 Mod(s) deaktiviert: (keine gefunden)");
    expect(pvpMessage(true, { disabled: ["a.jar", "b.jar"], enabled: [] })).toBe("2 Mod(s) deaktiviert: a.jar, b.jar");
    expect(pvpMessage(false, { disabled: [], enabled: [] })).toBe("0 Mod(s) wieder aktiviert: (keine deaktivierten)");
    expect(pvpMessage(false, { disabled: [], enabled: ["v.jar"] })).toBe("1 Mod(s) wieder aktiviert: v.jar");
  });

  it("says what the reset did", () => {
    expect(resetMessage({ sodium_deleted: true, options_reset: false, gpu_registry_removed: false })).toBe(
      "Alles zurückgesetzt: ✓ Sodium, ✓ keine options.txt, ✓ kein GPU-Hint, ✓ Mods, ✓ Aikar. Starte Minecraft neu!",
    );
  });
});

describe("SaveQueue", () => {
  function deferred() {
    let resolve!: () => void;
    let reject!: (e: unknown) => void;
    const promise = new Promise<void>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { promise, resolve, reject };
  }
  const tick = () => new Promise((r) => setTimeout(r, 0));

  it("runs one save at a time, in order, and a newer whole-record save replaces a waiting one", async () => {
    const q = new SaveQueue();
    const log: string[] = [];
    const first = deferred();
    q.submit(() => {
      log.push("settings:g1");
      return first.promise;
    }, "settings");
    q.submit(() => {
      log.push("settings:zgc");
      return Promise.resolve();
    }, "settings");
    q.submit(() => {
      log.push("fast_start:true");
      return Promise.reject(new Error("disk full"));
    });
    q.submit(() => {
      log.push("settings:parallel");
      return Promise.resolve();
    }, "settings");
    await tick();
    expect(log).toEqual(["settings:g1"]);
    first.resolve();
    await tick();
    await tick();
    // zgc was replaced by the newer record; the flag still ran, and a failure does not stop the queue.
    expect(log).toEqual(["settings:g1", "fast_start:true", "settings:parallel"]);
  });
});
