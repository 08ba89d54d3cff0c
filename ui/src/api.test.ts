import { beforeEach, describe, expect, it } from "vitest";
import type { BridgeEvent } from "./bridge";

interface Call {
  name: string;
  args: Record<string, unknown>;
}

// A recording stand-in for window.zarvi with controllable subscription confirmation.
const calls: Call[] = [];
const handlers = new Map<number, { event: string; fn: (e: BridgeEvent) => void }>();
let nextId = 1;
let confirmations: (() => void)[] = [];

function emit(event: string, payload: unknown) {
  for (const [id, h] of handlers) if (h.event === event) h.fn({ event, payload, id });
}

(globalThis as unknown as { window: unknown }).window = {
  zarvi: {
    invoke: (name: string, args?: Record<string, unknown>) => {
      calls.push({ name, args: args ?? {} });
      return Promise.resolve(null);
    },
    listen: (event: string, fn: (e: BridgeEvent) => void) =>
      new Promise((resolve) => {
        confirmations.push(() => {
          const id = nextId++;
          handlers.set(id, { event, fn });
          resolve(async () => {
            handlers.delete(id);
          });
        });
      }),
    open: () => Promise.resolve(),
  },
};

const { api, onEvent } = await import("./api");
const { COMMAND_ARGS } = await import("./contract");

beforeEach(() => {
  calls.length = 0;
  handlers.clear();
  confirmations = [];
});

const MOD = { instance_id: "i", url: "https://cdn/f.jar", filename: "f.jar", sha1: null, project_id: "p" };
const PACK = { mrpack_url: "https://cdn/p.mrpack", project_id: "p", version_id: "v", version_number: "1.0", name: "Pack" };
const S = { default_min_ram_mb: 1024, default_max_ram_mb: 4096, java_path: null, gc: "g1", aikar_flags: false, fast_start: false };

// [method call, command, argument object exactly as sent]
const table: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ["listAccounts", () => api.listAccounts(), "list_accounts", {}],
  ["setActiveAccount", () => api.setActiveAccount("u1"), "set_active_account", { uuid: "u1" }],
  ["removeAccount", () => api.removeAccount("u1"), "remove_account", { uuid: "u1" }],
  ["authOpenWindow", () => api.authOpenWindow(), "auth_open_window", {}],
  ["authCancel", () => api.authCancel(), "auth_cancel", {}],
  ["listVersions", () => api.listVersions(true), "list_versions", { includeSnapshots: true }],
  ["listInstances", () => api.listInstances(), "list_instances", {}],
  ["createInstance", () => api.createInstance("N", "1.21"), "create_instance", { name: "N", versionId: "1.21" }],
  ["deleteInstance", () => api.deleteInstance("i"), "delete_instance", { id: "i" }],
  ["updateInstanceRam", () => api.updateInstanceRam("i", 512, 2048), "update_instance_ram", { id: "i", minRamMb: 512, maxRamMb: 2048 }],
  ["renameInstance", () => api.renameInstance("i", "x"), "rename_instance", { id: "i", name: "x" }],
  ["launchInstance plain", () => api.launchInstance("i"), "launch_instance", { instanceId: "i" }],
  ["launchInstance join", () => api.launchInstance("i", { host: "h", port: 25565 }), "launch_instance", { instanceId: "i", server: { host: "h", port: 25565 } }],
  ["stopInstance", () => api.stopInstance("i"), "stop_instance", { instanceId: "i" }],
  ["getSettings", () => api.getSettings(), "get_settings", {}],
  ["saveSettings", () => api.saveSettings(S), "save_settings", { settings: S }],
  ["checkUpdate", () => api.checkUpdate(), "check_update", {}],
  ["applyUpdate", () => api.applyUpdate("https://x/y"), "apply_update", { url: "https://x/y" }],
  ["listInstanceMods", () => api.listInstanceMods("i"), "list_instance_mods", { instanceId: "i" }],
  ["installMod", () => api.installMod(MOD), "install_mod", { args: MOD }],
  ["removeInstanceMod", () => api.removeInstanceMod("i", "f.jar"), "remove_instance_mod", { instanceId: "i", filename: "f.jar" }],
  ["setModEnabled", () => api.setModEnabled("i", "f.jar", false), "set_mod_enabled", { instanceId: "i", filename: "f.jar", enabled: false }],
  ["installResource sha1", () => api.installResource("i", "shaderpacks", "u", "f", "ab"), "install_resource", { instanceId: "i", subdir: "shaderpacks", url: "u", filename: "f", sha1: "ab" }],
  ["installResource null", () => api.installResource("i", "shaderpacks", "u", "f", null), "install_resource", { instanceId: "i", subdir: "shaderpacks", url: "u", filename: "f", sha1: null }],
  ["installResource absent", () => api.installResource("i", "shaderpacks", "u", "f"), "install_resource", { instanceId: "i", subdir: "shaderpacks", url: "u", filename: "f" }],
  ["installModpack", () => api.installModpack(PACK), "install_modpack", { args: PACK }],
  ["setInstanceLoader", () => api.setInstanceLoader("i", "fabric"), "set_instance_loader", { id: "i", loader: "fabric" }],
  ["openInstanceFolder", () => api.openInstanceFolder("i"), "open_instance_folder", { instanceId: "i" }],
  ["analyzeCrash", () => api.analyzeCrash("i"), "analyze_crash", { instanceId: "i" }],
  ["fixMissingMod", () => api.fixMissingMod("i", "m"), "fix_missing_mod", { instanceId: "i", modId: "m" }],
  ["fixOutdatedMod", () => api.fixOutdatedMod("i", "m"), "fix_outdated_mod", { instanceId: "i", modId: "m" }],
  ["fixCrashingMod", () => api.fixCrashingMod("i", "f"), "fix_crashing_mod", { instanceId: "i", filename: "f" }],
  ["fixOom", () => api.fixOom("i", 6144), "fix_oom", { instanceId: "i", newMaxRamMb: 6144 }],
  ["skinCurrent", () => api.skinCurrent("u"), "skin_current", { uuid: "u" }],
  ["skinUpload", () => api.skinUpload("u", "slim", "AAA"), "skin_upload", { uuid: "u", variant: "slim", pngBase64: "AAA" }],
  ["skinReset", () => api.skinReset("u"), "skin_reset", { uuid: "u" }],
  ["fpsBoost", () => api.fpsBoost("i"), "fps_boost", { instanceId: "i" }],
  ["tuningCheckPassword", () => api.tuningCheckPassword("pw"), "tuning_check_password", { password: "pw" }],
  ["tuningSetPvpBoost", () => api.tuningSetPvpBoost("i", true), "tuning_set_pvp_boost", { instanceId: "i", enable: true }],
  ["tuningListResourcepacks", () => api.tuningListResourcepacks("i"), "tuning_list_resourcepacks", { instanceId: "i" }],
  ["tuningSetResourcepackEnabled", () => api.tuningSetResourcepackEnabled("i", "p.zip", true), "tuning_set_resourcepack_enabled", { instanceId: "i", filename: "p.zip", enabled: true }],
  ["tuningDisableAllResourcepacks", () => api.tuningDisableAllResourcepacks("i"), "tuning_disable_all_resourcepacks", { instanceId: "i" }],
  ["tuningUltraBoost", () => api.tuningUltraBoost("i"), "tuning_ultra_boost", { instanceId: "i" }],
  ["tuningSetAikarFlags", () => api.tuningSetAikarFlags(true), "tuning_set_aikar_flags", { enabled: true }],
  ["tuningRevertUltraBoost", () => api.tuningRevertUltraBoost("i"), "tuning_revert_ultra_boost", { instanceId: "i" }],
  ["tuningDetectGpu", () => api.tuningDetectGpu(), "tuning_detect_gpu", {}],
  ["tuningMegaBoost", () => api.tuningMegaBoost("i"), "tuning_mega_boost", { instanceId: "i" }],
  ["tuningSetFastStart", () => api.tuningSetFastStart(false), "tuning_set_fast_start", { enabled: false }],
];

describe("api command table", () => {
  it.each(table)("%s", async (_label, run, command, args) => {
    await run();
    expect(calls).toHaveLength(1);
    expect(calls[0].name).toBe(command);
    expect(calls[0].args).toStrictEqual(args);
    expect(Object.keys(calls[0].args)).toEqual(Object.keys(args));
  });

  it("sends the keys of the command contract, in its order", () => {
    for (const [label, , command, args] of table) {
      const contract = Object.keys(COMMAND_ARGS[command as keyof typeof COMMAND_ARGS]);
      expect(contract.filter((k) => k in args), label).toEqual(Object.keys(args));
    }
    expect(Object.keys(COMMAND_ARGS).sort()).toEqual([...new Set(table.map((t) => t[2]))].sort());
  });

  it("has one method per page-reachable command, 45 in all", () => {
    expect(Object.keys(api)).toHaveLength(45);
    const covered = new Set(table.map((t) => t[2]));
    expect(covered.size).toBe(45);
  });

  it("passes rejections through as the back end's text", async () => {
    const w = (globalThis as unknown as { window: { zarvi: { invoke: unknown } } }).window;
    const saved = w.zarvi.invoke;
    w.zarvi.invoke = () => Promise.reject("no account selected");
    await expect(api.launchInstance("i")).rejects.toBe("no account selected");
    w.zarvi.invoke = saved;
  });
});

describe("event subscription", () => {
  it("delivers only the payload once registered", async () => {
    const seen: unknown[] = [];
    const off = onEvent("game:log", (p) => seen.push(p));
    emit("game:log", { line: "early" }); // before confirmation: not delivered
    confirmations.shift()!();
    await Promise.resolve();
    emit("game:log", { line: "a" });
    expect(seen).toEqual([{ line: "a" }]);
    off();
    await new Promise((r) => setTimeout(r, 0));
    expect(handlers.size).toBe(0);
  });

  it("an unsubscribe before confirmation removes the subscription once it completes", async () => {
    const seen: unknown[] = [];
    const off = onEvent("install:progress", (p) => seen.push(p));
    off();
    confirmations.shift()!();
    await new Promise((r) => setTimeout(r, 0));
    expect(handlers.size).toBe(0);
    emit("install:progress", { stage: "x" });
    expect(seen).toEqual([]);
  });

  it("two subscriptions to one event both receive it", async () => {
    const a: unknown[] = [];
    const b: unknown[] = [];
    onEvent("game:exit", (p) => a.push(p));
    onEvent("game:exit", (p) => b.push(p));
    confirmations.splice(0).forEach((c) => c());
    await Promise.resolve();
    emit("game:exit", { code: 0 });
    expect(a).toEqual([{ code: 0 }]);
    expect(b).toEqual([{ code: 0 }]);
  });
});
