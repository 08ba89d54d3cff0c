// A stand-in for the window layer's `window.zarvi`, backed by a scripted in-page back end.
// It keeps the real contract: invoke resolves with the decoded result or rejects with a plain
// string; listen resolves to an unlisten once registered, and events emitted before that do
// not reach the handler; handlers get {event, payload, id}. The test drives it through
// `window.__fake`. Commands, their arguments and results, and the events are those of
// `src/contract.ts`; the harness bundles this file into the script it injects.
import type { BridgeEvent, Unlisten, ZarviBridge } from "../src/bridge";
import { COMMAND_ARGS, type ArgsOf, type CommandName, type EventName, type Events, type ResultOf } from "../src/contract";
import type { CrashAnalysis } from "../src/crash";
import type {
  Account,
  AppSettings,
  InstalledMod,
  Instance,
  ResourcePackInfo,
  SkinInfo,
  UpdateInfo,
  VersionEntry,
} from "../src/types";

interface Seed {
  accounts?: Account[];
  active_uuid?: string | null;
  instances?: Instance[];
  versions?: VersionEntry[];
  settings?: AppSettings;
  authOpenError?: string;
  launchError?: string;
  saveDelayMs?: number;
  mods?: Record<string, InstalledMod[]>;
  /** list_instance_mods rejects with this text. */
  modsError?: string;
  /** The release check's answer, or its rejection. */
  update?: UpdateInfo;
  updateError?: string;
  /** The apply's rejection; with applyHold it answers only on __fake.releaseApply(). */
  applyError?: string;
  applyHold?: boolean;
  /** uuid -> SkinInfo or null. */
  skins?: Record<string, SkinInfo | null>;
  /** command name -> error text, thrown once. */
  skinErrors?: Record<string, string>;
  /** uuid -> ms before skin_current answers. */
  skinDelays?: Record<string, number>;
  crash?: CrashSeed;
  /** install_mod answers only on __fake.releaseInstall(), which lets the oldest one answer. */
  installHold?: boolean;
  /** The only text tuning_check_password takes. */
  tuningCode?: string;
  /** instance id -> its resource packs. */
  packs?: Record<string, ResourcePackInfo[]>;
  /**
   * Instance ids whose tuning_list_resourcepacks answers only on __fake.releasePacks(id), which
   * lets that instance's oldest listing answer with the packs as they are then.
   */
  packsHold?: string[];
}

// The crash analysis and repairs: `analysis` is what analyze_crash answers (`analyzeError` makes
// it fail), and `found` maps a mod id to the answer of fix_missing_mod / fix_outdated_mod (true
// when not listed).
interface CrashSeed {
  analysis?: CrashAnalysis;
  analyzeError?: string;
  found?: Record<string, boolean>;
}

type Handlers = { [K in CommandName]?: (args: ArgsOf<K>) => ResultOf<K> | Promise<ResultOf<K>> };

declare global {
  interface Window {
    __FAKE_SEED__?: Seed;
    __fake: unknown;
  }
}

{
  const seed: Seed = window.__FAKE_SEED__ || {};
  const clone = <T>(v: T): T => (v === undefined ? v : JSON.parse(JSON.stringify(v)));
  const state = {
    accounts: clone(seed.accounts) || [],
    active_uuid: seed.active_uuid ?? null,
    instances: clone(seed.instances) || [],
    versions: clone(seed.versions) || [],
    crash: clone(seed.crash) || ({} as CrashSeed),
    settings: clone(seed.settings) || <AppSettings>{
      default_min_ram_mb: 1024,
      default_max_ram_mb: 4096,
      java_path: null,
      gc: "g1",
      aikar_flags: false,
      fast_start: false,
    },
  };
  const community = {
    skins: clone(seed.skins) || {},
    skinErrors: clone(seed.skinErrors) || {},
    skinDelays: clone(seed.skinDelays) || {},
    skinAnswers: 0,
    releaseApply: null as null | (() => void),
  };
  const takeError = (name: string) => {
    const e = community.skinErrors[name];
    if (e !== undefined) {
      delete community.skinErrors[name];
      throw e;
    }
  };
  const heldInstalls: (() => void)[] = [];
  const tuning = {
    packs: new Map<string, ResourcePackInfo[]>(Object.entries(clone(seed.packs) || {})),
    hold: clone(seed.packsHold) || [],
    held: [] as { id: string; release: () => void }[],
  };
  const packsOf = (id: string) => tuning.packs.get(id) ?? [];
  const calls: { name: string; args: Record<string, unknown>; keys: string[] }[] = [];
  const opened: string[] = [];
  const subs = new Map<number, { event: string; handler: (e: BridgeEvent) => void }>();
  let nextSub = 1;
  let savesInFlight = 0;
  let maxSavesInFlight = 0;

  const ipcAccount = (a: Account): Account => ({
    uuid: a.uuid,
    username: a.username,
    mc_access_token: "",
    mc_expires_at: "2030-01-01T00:00:00Z",
    ms_refresh_token: "",
  });
  const findInstance = (id: string) => state.instances.find((i) => i.id === id);
  // The installed mods per instance id.
  const mods = new Map<string, InstalledMod[]>(Object.entries(clone(seed.mods) || {}));
  const notFound = (id: string) => `instance not found: ${id}`;
  const uuid4 = () =>
    "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (c) => {
      const r = (Math.random() * 16) | 0;
      return (c === "x" ? r : (r & 3) | 8).toString(16);
    });

  function checkArgs(name: CommandName, args: Record<string, unknown>) {
    for (const [key, spec] of Object.entries(COMMAND_ARGS[name]) as [string, string][]) {
      const optional = spec.endsWith("?");
      const type = optional ? spec.slice(0, -1) : spec;
      const v = args[key];
      if ((v === undefined || v === null) && optional) continue;
      if (v === undefined) return `invalid args \`${key}\` for command \`${name}\`: command ${name} missing required key ${key}`;
      if (typeof v !== type || v === null)
        return `invalid args \`${key}\` for command \`${name}\`: invalid type: expected ${type}`;
    }
    return null;
  }

  const handlers: Handlers = {
    list_accounts: () => ({ accounts: state.accounts.map(ipcAccount), active_uuid: state.active_uuid }),
    set_active_account: ({ uuid }) => {
      if (!state.accounts.some((a) => a.uuid === uuid)) throw "no account selected";
      state.active_uuid = uuid;
      return null;
    },
    remove_account: ({ uuid }) => {
      state.accounts = state.accounts.filter((a) => a.uuid !== uuid);
      if (state.active_uuid === uuid) state.active_uuid = state.accounts[0]?.uuid ?? null;
      return null;
    },
    auth_open_window: () => {
      if (seed.authOpenError) throw seed.authOpenError;
      return null;
    },
    list_versions: ({ includeSnapshots }) =>
      state.versions.filter((v) => includeSnapshots || v.type === "release"),
    list_instances: () => state.instances,
    create_instance: ({ name, versionId }) => {
      const inst: Instance = {
        id: uuid4(),
        name,
        version_id: versionId,
        loader: "vanilla",
        min_ram_mb: state.settings.default_min_ram_mb,
        max_ram_mb: state.settings.default_max_ram_mb,
        created_at: new Date().toISOString(),
        last_played: null,
        modpack: null,
        pvp_boost_enabled: false,
      };
      state.instances.push(inst);
      return inst;
    },
    delete_instance: ({ id }) => {
      if (!findInstance(id)) throw notFound(id);
      state.instances = state.instances.filter((i) => i.id !== id);
      return null;
    },
    update_instance_ram: ({ id, minRamMb, maxRamMb }) => {
      const inst = findInstance(id);
      if (!inst) throw notFound(id);
      inst.min_ram_mb = minRamMb;
      inst.max_ram_mb = maxRamMb;
      return null;
    },
    set_instance_loader: ({ id, loader }) => {
      const inst = findInstance(id);
      if (!inst) throw notFound(id);
      inst.loader = loader;
      return null;
    },
    launch_instance: ({ instanceId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      if (!state.active_uuid) throw "no account selected";
      if (seed.launchError) throw seed.launchError;
      return null;
    },
    stop_instance: ({ instanceId }) => {
      setTimeout(() => emit("game:exit", { instance_id: instanceId, code: null }), 0);
      return null;
    },
    open_instance_folder: ({ instanceId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      return null;
    },
    list_instance_mods: ({ instanceId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      if (seed.modsError) throw seed.modsError;
      return mods.get(instanceId) ?? [];
    },
    install_mod: async ({ args: a }) => {
      if (seed.installHold) await new Promise<void>((release) => heldInstalls.push(release));
      const mod = {
        filename: a.filename,
        size: 1234,
        enabled: true,
        project_id: a.project_id ?? null,
        version_id: a.version_id ?? null,
        version_number: a.version_number ?? null,
        project_title: a.project_title ?? null,
        icon_url: a.icon_url ?? null,
      };
      const list = (mods.get(a.instance_id) ?? []).filter((m) => m.filename !== mod.filename);
      mods.set(a.instance_id, [...list, mod]);
      return mod;
    },
    install_resource: ({ filename }) => filename,
    install_modpack: ({ args: a }) => {
      emit("install:progress", { instance_id: "modpack", stage: "modpack-download", current: 0, total: 1 });
      const inst: Instance = {
        id: uuid4(),
        name: a.name as string,
        version_id: "1.20.1",
        loader: "fabric",
        min_ram_mb: 1024,
        max_ram_mb: 4096,
        created_at: new Date().toISOString(),
        last_played: null,
        modpack: null,
        pvp_boost_enabled: false,
      };
      state.instances.push(inst);
      return inst.id;
    },
    set_mod_enabled: ({ instanceId, filename, enabled }) => {
      for (const m of mods.get(instanceId) ?? []) if (m.filename === filename) m.enabled = enabled;
      return null;
    },
    remove_instance_mod: ({ instanceId, filename }) => {
      mods.set(instanceId, (mods.get(instanceId) ?? []).filter((m) => m.filename !== filename));
      return null;
    },
    analyze_crash: () => {
      if (state.crash.analyzeError) throw state.crash.analyzeError;
      return state.crash.analysis || { log_path: null, crash_path: null, raw_excerpt: "", issues: [] };
    },
    fix_missing_mod: ({ instanceId, modId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      return state.crash.found?.[modId] ?? true;
    },
    fix_outdated_mod: ({ instanceId, modId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      return state.crash.found?.[modId] ?? true;
    },
    fix_crashing_mod: () => null,
    fix_oom: ({ instanceId, newMaxRamMb }) => {
      const inst = findInstance(instanceId);
      if (!inst) throw notFound(instanceId);
      inst.max_ram_mb = Math.max(newMaxRamMb, inst.min_ram_mb);
      return null;
    },
    get_settings: () => state.settings,
    check_update: () => {
      if (seed.updateError) throw seed.updateError;
      return (
        clone(seed.update) ?? {
          current_version: "0.9.6",
          latest_version: "0.9.6",
          download_url: "",
          notes: null,
          update_available: false,
        }
      );
    },
    apply_update: () =>
      new Promise<null>((resolve, reject) => {
        const finish = () => (seed.applyError ? reject(seed.applyError) : resolve(null));
        if (seed.applyHold) community.releaseApply = finish;
        else finish();
      }),
    skin_current: async ({ uuid }) => {
      await new Promise((r) => setTimeout(r, community.skinDelays[uuid] || 0));
      community.skinAnswers++;
      takeError("skin_current");
      return community.skins[uuid] ?? null;
    },
    skin_upload: ({ uuid, variant }) => {
      if (!state.accounts.some((a) => a.uuid === uuid)) throw "no account selected";
      takeError("skin_upload");
      community.skins[uuid] = { url: `https://textures.example/${calls.length}`, variant: variant === "slim" ? "slim" : "classic" };
      return null;
    },
    skin_reset: ({ uuid }) => {
      if (!state.accounts.some((a) => a.uuid === uuid)) throw "no account selected";
      takeError("skin_reset");
      community.skins[uuid] = null;
      return null;
    },
    tuning_check_password: ({ password }) => seed.tuningCode !== undefined && password === seed.tuningCode,
    tuning_list_resourcepacks: async ({ instanceId }) => {
      if (!findInstance(instanceId)) throw notFound(instanceId);
      if (tuning.hold.includes(instanceId))
        await new Promise<void>((release) => tuning.held.push({ id: instanceId, release }));
      return packsOf(instanceId);
    },
    tuning_set_resourcepack_enabled: ({ instanceId, filename, enabled }) => {
      for (const p of packsOf(instanceId)) if (p.filename === filename) p.enabled = enabled;
      return null;
    },
    tuning_disable_all_resourcepacks: ({ instanceId }) => {
      const on = packsOf(instanceId).filter((p) => p.enabled);
      for (const p of on) p.enabled = false;
      return on.length;
    },
    save_settings: async ({ settings }) => {
      savesInFlight++;
      maxSavesInFlight = Math.max(maxSavesInFlight, savesInFlight);
      await new Promise((r) => setTimeout(r, seed.saveDelayMs || 0));
      savesInFlight--;
      state.settings = settings;
      return null;
    },
  };

  function emit<E extends EventName>(event: E, payload: Events[E]) {
    const data = clone(payload);
    for (const [id, sub] of subs) {
      if (sub.event === event) sub.handler({ event, payload: clone(data), id });
    }
  }

  const fake: ZarviBridge = {
    invoke(name, args) {
      const sent = args === undefined ? {} : args;
      calls.push({ name, args: clone(sent), keys: Object.keys(sent) });
      if (!Object.prototype.hasOwnProperty.call(handlers, name)) {
        return Promise.reject(`Command ${name} not found`);
      }
      const command = name as CommandName;
      const bad = checkArgs(command, sent);
      if (bad) return Promise.reject(bad);
      const handler = handlers[command] as (a: unknown) => unknown;
      return Promise.resolve()
        .then(() => handler(clone(sent)))
        .then(
          (v) => (v === undefined ? null : clone(v)),
          (e) => Promise.reject(String(e)),
        );
    },
    listen(event, handler) {
      return new Promise<Unlisten>((resolve) => {
        setTimeout(() => {
          const id = nextSub++;
          subs.set(id, { event, handler });
          resolve(() => {
            subs.delete(id);
            return Promise.resolve();
          });
        }, 0);
      });
    },
    open(url) {
      if (!/^(mailto:|tel:|http:\/\/|https:\/\/)/.test(url)) return Promise.reject(`not allowed: ${url}`);
      opened.push(url);
      return Promise.resolve();
    },
  };

  window.zarvi = fake;

  window.__fake = {
    state,
    calls,
    opened,
    emit,
    subscribers: (event: string) => [...subs.values()].filter((s) => s.event === event).length,
    callsOf: (name: string) => calls.filter((c) => c.name === name),
    maxSavesInFlight: () => maxSavesInFlight,
    community,
    releaseApply: () => community.releaseApply?.(),
    releaseInstall: () => heldInstalls.shift()?.(),
    heldInstalls: () => heldInstalls.length,
    tuning,
    releasePacks: (id: string) => {
      const i = tuning.held.findIndex((h) => h.id === id);
      if (i >= 0) tuning.held.splice(i, 1)[0].release();
    },
    heldPacks: (id: string) => tuning.held.filter((h) => h.id === id).length,
    signIn(account: Account) {
      state.accounts = state.accounts.filter((a) => a.uuid !== account.uuid);
      state.accounts.push(account);
      state.active_uuid = account.uuid;
      emit("auth:success", ipcAccount(account));
    },
    failSignIn(message: string) {
      emit("auth:error", message);
    },
  };
}
