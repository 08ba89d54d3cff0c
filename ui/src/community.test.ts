import { describe, expect, it } from "vitest";
import { joinTarget, latestPlayed, motdText, playerCounts, playerList, versionName } from "./serverStatus";
import { base64Of, sizeError } from "./skinFile";
import { groupTeam, teamEntries } from "./team";
import type { Instance } from "./types";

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

describe("team grouping", () => {
  const group = (players: unknown) =>
    groupTeam(teamEntries({ players })).map((g) => [g.rank, g.entries.map((e) => e.username)]);

  it.each([
    [
      "admins join owners; unknown ranks come last",
      [
        { uuid: "1", username: "zed", rank: "wizard" },
        { uuid: "2", username: "bob", rank: "admin" },
        { uuid: "3", username: "amy", rank: "vip" },
        { uuid: "4", username: "al", rank: "owner" },
      ],
      [
        ["owner", ["al", "bob"]],
        ["vip", ["amy"]],
        ["wizard", ["zed"]],
      ],
    ],
    [
      "equal priorities keep their first occurrence",
      [
        { username: "x", rank: "zeta" },
        { username: "y", rank: "alpha" },
        { username: "w", rank: "zeta" },
      ],
      [
        ["zeta", ["w", "x"]],
        ["alpha", ["y"]],
      ],
    ],
    [
      "names that differ in case sort by locale, not by code",
      [
        { username: "bert", rank: "mod" },
        { username: "Anna", rank: "mod" },
        { username: "anna", rank: "mod" },
        { username: "Ärger", rank: "mod" },
      ],
      [["mod", ["anna", "Anna", "Ärger", "bert"]]],
    ],
    [
      "odd entries read as empty texts",
      [null, 5, { rank: "vip" }, { username: 7, rank: "vip" }, { username: "n" }],
      [
        ["vip", ["", ""]],
        ["", ["n"]],
      ],
    ],
  ])("%s", (_, players, want) => {
    expect(group(players)).toEqual(want);
  });

  it("a document without players gives no groups", () => {
    expect(teamEntries({ ranks: {} })).toEqual([]);
    expect(teamEntries(null)).toEqual([]);
    expect(teamEntries({ players: "x" })).toEqual([]);
  });

  it("groups 10,000 players", () => {
    const players = Array.from({ length: 10000 }, (_, i) => ({ uuid: `${i}`, username: `p${i}`, rank: i % 2 ? "vip" : "mod" }));
    const groups = groupTeam(teamEntries({ players }));
    expect(groups.map((g) => [g.rank, g.entries.length])).toEqual([
      ["mod", 5000],
      ["vip", 5000],
    ]);
  });
});

describe("skin file checks", () => {
  it.each([
    [64, 64, null],
    [64, 32, null],
    [128, 128, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 128×128."],
    [64, 16, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 64×16."],
    [64, 48, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 64×48."],
  ])("%i×%i", (w, h, want) => {
    expect(sizeError(w, h)).toBe(want);
  });

  it("takes the base64 text after the first comma", () => {
    expect(base64Of("data:image/png;base64,iVBOR,w")).toBe("iVBOR,w");
    expect(base64Of("abc")).toBe("abc");
  });
});
