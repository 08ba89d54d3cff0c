// A stand-in for the window layer's `window.zarvi`, backed by a scripted in-page back end.
// It keeps the real contract: invoke resolves with the decoded result or rejects with a plain
// string; listen resolves to an unlisten once registered, and events emitted before that do
// not reach the handler; handlers get {event, payload, id}. The test drives it through
// `window.__fake`.
(() => {
  const seed = window.__FAKE_SEED__ || {};
  const clone = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));
  const state = {
    accounts: clone(seed.accounts) || [],
    active_uuid: seed.active_uuid ?? null,
    instances: clone(seed.instances) || [],
    versions: clone(seed.versions) || [],
    settings: clone(seed.settings) || {
      default_min_ram_mb: 1024,
      default_max_ram_mb: 4096,
      java_path: null,
      gc: "g1",
      aikar_flags: false,
      fast_start: false,
    },
  };
  // skins: uuid -> SkinInfo or null; skinErrors: command name -> error text (once);
  // skinDelays: uuid -> ms before skin_current answers.
  state.update = clone(seed.update);
  state.updateError = seed.updateError;
  state.applyError = seed.applyError;
  state.applyHold = seed.applyHold;
  state.skins = clone(seed.skins) || {};
  state.skinErrors = clone(seed.skinErrors) || {};
  state.skinDelays = clone(seed.skinDelays) || {};
  const takeError = (name) => {
    const e = state.skinErrors[name];
    if (e !== undefined) {
      delete state.skinErrors[name];
      throw e;
    }
  };
  const calls = [];
  const opened = [];
  const subs = new Map();
  let nextSub = 1;
  let savesInFlight = 0;
  let maxSavesInFlight = 0;

  const ipcAccount = (a) => ({
    uuid: a.uuid,
    username: a.username,
    mc_access_token: "",
    mc_expires_at: "2030-01-01T00:00:00Z",
    ms_refresh_token: "",
  });
  const findInstance = (id) => state.instances.find((i) => i.id === id);
  const notFound = (id) => `instance not found: ${id}`;
  const uuid4 = () =>
    "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (c) => {
      const r = (Math.random() * 16) | 0;
      return (c === "x" ? r : (r & 3) | 8).toString(16);
    });

  // argument key -> JSON type, per command
  const schema = {
    list_accounts: {},
    set_active_account: { uuid: "string" },
    remove_account: { uuid: "string" },
    auth_open_window: {},
    list_versions: { includeSnapshots: "boolean" },
    list_instances: {},
    create_instance: { name: "string", versionId: "string" },
    delete_instance: { id: "string" },
    update_instance_ram: { id: "string", minRamMb: "number", maxRamMb: "number" },
    set_instance_loader: { id: "string", loader: "string" },
    launch_instance: { instanceId: "string", "server?": "object" },
    stop_instance: { instanceId: "string" },
    open_instance_folder: { instanceId: "string" },
    get_settings: {},
    save_settings: { settings: "object" },
    check_update: {},
    apply_update: { url: "string" },
    skin_current: { uuid: "string" },
    skin_upload: { uuid: "string", variant: "string", pngBase64: "string" },
    skin_reset: { uuid: "string" },
  };

  function checkArgs(name, args) {
    const s = schema[name];
    for (const [k, type] of Object.entries(s)) {
      const optional = k.endsWith("?");
      const key = optional ? k.slice(0, -1) : k;
      const v = args[key];
      if (v === undefined && optional) continue;
      if (v === undefined) return `invalid args \`${key}\` for command \`${name}\`: command ${name} missing required key ${key}`;
      if (typeof v !== type || v === null)
        return `invalid args \`${key}\` for command \`${name}\`: invalid type: expected ${type}`;
    }
    return null;
  }

  const handlers = {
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
      const inst = {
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
    get_settings: () => state.settings,
    // update: the check's answer (or updateError: its rejection); applyError: the apply's rejection;
    // applyHold: the apply answers only when the test calls __fake.releaseApply().
    check_update: () => {
      if (state.updateError) throw state.updateError;
      return state.update ?? { current_version: "0.9.6", latest_version: "0.9.6", download_url: "", notes: null, update_available: false };
    },
    apply_update: () =>
      new Promise((resolve, reject) => {
        const finish = () => (state.applyError ? reject(state.applyError) : resolve(null));
        if (state.applyHold) state.releaseApply = finish;
        else finish();
      }),
    skin_current: async ({ uuid }) => {
      await new Promise((r) => setTimeout(r, state.skinDelays[uuid] || 0));
      state.skinAnswers = (state.skinAnswers || 0) + 1;
      takeError("skin_current");
      return state.skins[uuid] ?? null;
    },
    skin_upload: ({ uuid, variant }) => {
      if (!state.accounts.some((a) => a.uuid === uuid)) throw "no account selected";
      takeError("skin_upload");
      state.skins[uuid] = { url: `https://textures.example/${calls.length}`, variant: variant === "slim" ? "slim" : "classic" };
      return null;
    },
    skin_reset: ({ uuid }) => {
      if (!state.accounts.some((a) => a.uuid === uuid)) throw "no account selected";
      takeError("skin_reset");
      state.skins[uuid] = null;
      return null;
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

  function emit(event, payload) {
    const data = clone(payload);
    for (const [id, sub] of subs) {
      if (sub.event === event) sub.handler({ event, payload: clone(data), id });
    }
  }

  window.zarvi = {
    invoke(name, args) {
      const sent = args === undefined ? {} : args;
      calls.push({ name, args: clone(sent), keys: Object.keys(sent) });
      if (!Object.prototype.hasOwnProperty.call(handlers, name)) {
        return Promise.reject(`Command ${name} not found`);
      }
      const bad = checkArgs(name, sent);
      if (bad) return Promise.reject(bad);
      return Promise.resolve()
        .then(() => handlers[name](clone(sent)))
        .then(
          (v) => (v === undefined ? null : clone(v)),
          (e) => Promise.reject(String(e)),
        );
    },
    listen(event, handler) {
      return new Promise((resolve) => {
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

  window.__fake = {
    state,
    calls,
    opened,
    emit,
    subscribers: (event) => [...subs.values()].filter((s) => s.event === event).length,
    callsOf: (name) => calls.filter((c) => c.name === name),
    maxSavesInFlight: () => maxSavesInFlight,
    releaseApply: () => state.releaseApply && state.releaseApply(),
    signIn(account) {
      state.accounts = state.accounts.filter((a) => a.uuid !== account.uuid);
      state.accounts.push(account);
      state.active_uuid = account.uuid;
      emit("auth:success", ipcAccount(account));
    },
    failSignIn(message) {
      emit("auth:error", message);
    },
  };
})();
