import { describe, expect, it } from "vitest";
import { groupTeam, teamEntries } from "./team";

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
