import { describe, expect, it } from "vitest";
import type { Instance } from "../../types";
import { joinTarget, latestPlayed, motdText, playerCounts, playerList, versionName } from "./serverStatus";

const HOST = "play.zarvi.example";

describe("server status answers", () => {
  it.each([
    ["full answer", { host: "play.zarvi.example", port: 25570 }, { host: "play.zarvi.example", port: 25570 }],
    ["no host or port", { online: true }, { host: HOST, port: 25565 }],
    ["empty answer", {}, { host: HOST, port: 25565 }],
    ["no answer yet", null, { host: HOST, port: 25565 }],
    ["port as text", { host: "a.example", port: "25570" }, { host: "a.example", port: 25565 }],
    ["port out of range", { port: 70000 }, { host: HOST, port: 25565 }],
    ["fractional port", { port: 25565.5 }, { host: HOST, port: 25565 }],
    ["host of another type", { host: 7, port: 1 }, { host: HOST, port: 1 }],
  ])("join target: %s", (_, status, want) => {
    expect(joinTarget(status as Record<string, unknown> | null, HOST)).toEqual(want);
  });

  it.each([
    [{ motd: { clean: "Hallo <b>Welt</b>" } }, "Hallo <b>Welt</b>"],
    [{ motd: { clean: ["Zeile 1", "Zeile 2"] } }, "Zeile 1\nZeile 2"],
    [{ motd: { clean: ["a", 5, "b"] } }, "a\n\nb"],
    [{ motd: {} }, null],
    [{ motd: "plain" }, null],
    [{}, null],
  ])("message of the day %#", (status, want) => {
    expect(motdText(status)).toBe(want);
  });

  it("reads partial players and versions without failing", () => {
    expect(playerCounts({ players: { online: 3 } })).toEqual({ online: 3, max: null });
    expect(playerCounts({})).toBeNull();
    expect(versionName({ version: {} })).toBe("");
    expect(versionName({ version: { name_clean: "1.20.1" } })).toBe("1.20.1");
    expect(playerList({ players: { list: [{ uuid: "u1", name_clean: "A" }, null, "x", { name_clean: 5 }] } })).toEqual([
      { uuid: "u1", name: "A" },
      { uuid: "", name: "" },
    ]);
    expect(playerList({ players: { list: "none" } })).toEqual([]);
  });

  it("preselects the instance played last; never played sorts last; ties keep store order", () => {
    const inst = (id: string, last_played: string | null) => ({ id, last_played }) as Instance;
    expect(latestPlayed([])).toBeNull();
    expect(latestPlayed([inst("a", null), inst("b", "2026-01-02T00:00:00Z"), inst("c", "2026-01-01T00:00:00Z")])?.id).toBe("b");
    expect(latestPlayed([inst("a", "2026-01-02T00:00:00Z"), inst("b", "2026-01-02T00:00:00Z")])?.id).toBe("a");
    expect(latestPlayed([inst("a", null), inst("b", null)])?.id).toBe("a");
  });
});
