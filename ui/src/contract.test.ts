// The page's contract held against the back end's command table, as the back end writes it into
// contract.json (its own test fails when that file is not the table): every command the page
// calls, its argument keys in order with their JSON types, its result, and every record's keys
// with their types.
import { describe, expect, it } from "vitest";
import { COMMAND_ARGS, COMMAND_RESULTS, RECORDS } from "./contract";
import contract from "./contract.json";

interface CppArg {
  key: string;
  type: string;
  optional: boolean;
}
interface CppCommand {
  name: string;
  thread: string;
  maxArgsOnEventLoop?: number;
  gate: string;
  args: CppArg[];
  result: string;
}
interface CppField {
  type: string;
  presence: string;
}
const commands = contract.commands as CppCommand[];
const records = contract.records as Record<string, Record<string, CppField>>;

/** The back end's type text in the page's words: numbers are "number", a choice of texts is a "string". */
function pageType(t: string): string {
  if (t.endsWith(" | null")) return `${pageType(t.slice(0, -" | null".length))} | null`;
  if (t.endsWith("[]")) {
    let e = t.slice(0, -2);
    if (e.startsWith("(") && e.endsWith(")")) e = e.slice(1, -1);
    const n = pageType(e);
    return `${n.includes(" | ") ? `(${n})` : n}[]`;
  }
  const parts = t.split(" | ");
  if (parts.every((p) => /^".*"$/.test(p))) return "string";
  const base = parts[0].split(":")[0];
  if (parts.every((p) => p.startsWith(`${base}:`))) return base; // the kinds of one record
  if (/^([ui](16|32|64)|f64)$/.test(t)) return "number";
  return t;
}

/** The JSON type of an argument as COMMAND_ARGS names it. */
function argKind(t: string): string {
  const p = pageType(t);
  return ["string", "number", "boolean"].includes(p) ? p : "object";
}

/** The records a type reaches, through the record fields too. */
function reach(t: string, into: Set<string>) {
  for (const name of t.match(/[A-Za-z]+(:[a-z_]+)?/g) ?? []) {
    if (!(name in records) || into.has(name)) continue;
    into.add(name);
    for (const f of Object.values(records[name])) reach(f.type, into);
  }
}

const pageCommands = Object.keys(COMMAND_ARGS);
const called = commands.filter((c) => pageCommands.includes(c.name));

describe("the page's contract against the back end's table", () => {
  it("names only commands of the table, and all but the device-code sign-in", () => {
    const table = commands.map((c) => c.name);
    expect(pageCommands.filter((n) => !table.includes(n))).toEqual([]);
    expect(table.filter((n) => !pageCommands.includes(n))).toEqual(["auth_start", "auth_poll"]);
  });

  it.each(called.map((c) => [c.name, c] as const))("%s sends the table's keys with their types", (name, c) => {
    const expected = c.args.map((a) => [a.key, `${argKind(a.type)}${a.optional ? "?" : ""}`]);
    expect(Object.entries(COMMAND_ARGS[name as keyof typeof COMMAND_ARGS])).toEqual(expected);
  });

  it.each(called.map((c) => [c.name, c] as const))("%s answers the table's result", (name, c) => {
    expect(COMMAND_RESULTS[name as keyof typeof COMMAND_RESULTS]).toBe(pageType(c.result));
  });

  it("lists every record the page's commands carry, and only those", () => {
    const reached = new Set<string>();
    for (const c of called) {
      reach(c.result, reached);
      for (const a of c.args) reach(a.type, reached);
    }
    expect(Object.keys(RECORDS).sort()).toEqual([...reached].sort());
  });

  // The page may find a field absent ("?") that the back end always writes, but it must send
  // every field that the back end requires in the records it sends.
  const sent = new Set<string>();
  for (const c of called) for (const a of c.args) reach(a.type, sent);
  it.each(Object.entries(RECORDS))("%s has the table's keys in order with their types", (name, fields) => {
    const cpp = records[name];
    expect(Object.keys(fields)).toEqual(Object.keys(cpp));
    for (const [key, text] of Object.entries(fields) as [string, string][]) {
      const absent = text.endsWith("?");
      expect(absent ? text.slice(0, -1) : text, `${name}.${key}`).toBe(pageType(cpp[key].type));
      if (absent && sent.has(name)) expect(cpp[key].presence, `${name}.${key} is sent`).not.toBe("required");
    }
  });

  it("knows which commands answer on the event loop and which pass the tuning gate", () => {
    const on = (pick: (c: CppCommand) => boolean) => commands.filter(pick).map((c) => c.name);
    expect(on((c) => c.thread === "event_loop")).toEqual(["tuning_check_password"]);
    const ungated = ["tuning_check_password", "tuning_detect_gpu"];
    expect(on((c) => c.gate === "tuning")).toEqual(
      commands.map((c) => c.name).filter((n) => n.startsWith("tuning_") && !ungated.includes(n)),
    );
  });
});
