// Page journeys: the main roads of the launcher page, driven by clicks and typing.
import { ALEX, STEVE, instance, minutesAgo, signedIn, versionList } from "./fixtures.mjs";
import { assert, assertEq, screenshot, until } from "./harness.mjs";

const NAV = ["Home", "Modpacks", "Entdecken", "Server", "Accounts", "Team", "Skin", "Tuning", "Einstellungen"];

async function done(s) {
  assertEq(s.errors, [], "page errors");
  await s.close();
}

const text = (page, sel) => page.locator(sel).first().innerText();

async function firstStart(env) {
  const s = await env.open({});
  const { page } = s;
  await page.getByRole("heading", { name: "Willkommen zurück" }).waitFor();
  assertEq(await text(page, ".account-tag"), "Nicht eingeloggt", "account tag");
  assertEq(await page.locator(".nav-label").allInnerTexts(), NAV, "navigation");
  assertEq(await text(page, ".nav-btn.active .nav-label"), "Home", "active page");
  assertEq(await page.locator(".player-card").count(), 0, "no player card");
  assertEq((await s.calls("list_accounts"))[0].keys, [], "list_accounts arguments");
  await page.getByText("Noch nichts gespielt.").waitFor();

  // The website link opens in the system browser; the page stays where it is.
  const before = page.url();
  await page.locator(".server-site-link").click();
  await until(async () => (await s.fake(() => window.__fake.opened)).length === 1, "website opened");
  assertEq(await s.fake(() => window.__fake.opened), ["https://zarvi.example"], "opened address");
  assertEq(page.url(), before, "page address");

  // The server box copies the community host and confirms with a tick.
  await page.locator(".server-box").click();
  await until(async () => (await text(page, ".server-box-action")) === "✓", "copy mark");
  assertEq(await page.evaluate(() => navigator.clipboard.readText()), "play.zarvi.example", "clipboard");
  await until(async () => (await text(page, ".server-box-action")) === "⧉", "copy mark reset");

  await page.getByRole("button", { name: "Erstes Modpack erstellen" }).click();
  await page.getByText("Noch keine Modpacks.").waitFor();
  assertEq(await text(page, ".nav-btn.active .nav-label"), "Modpacks", "library shown");
  await done(s);
}

async function homeRecentAndNews(env) {
  const packA = { project_id: "pack-a", version_id: "va1", version_number: "1.0.0", name: "Pack A", icon_url: null };
  const packB = { project_id: "pack-b", version_id: "vb9", version_number: "2.0.0", name: "Pack B", icon_url: null };
  const packC = { project_id: "pack-c", version_id: "vc1", version_number: "0.1", name: "Pack C", icon_url: null };
  env.outside.state.versions["pack-a"] = [
    { id: "va2", project_id: "pack-a", version_number: "1.2.0", name: "1.2.0", game_versions: ["1.21"], loaders: ["neoforge"], files: [], dependencies: [] },
    { id: "va1", project_id: "pack-a", version_number: "1.0.0", name: "1.0.0", game_versions: ["1.20.1"], loaders: ["fabric"], files: [], dependencies: [] },
  ];
  env.outside.state.versions["pack-b"] = [{ id: "vb9", project_id: "pack-b", version_number: "2.0.0", files: [], dependencies: [] }];
  const list = [
    instance("Old World", { last_played: minutesAgo(60 * 24 * 9) }),
    instance("Pack A Survival", { modpack: packA, last_played: minutesAgo(5) }),
    instance("Pack B", { modpack: packB, loader: "quilt", version_id: "1.21.1", last_played: minutesAgo(3 * 60) }),
    instance("Never Played"),
    instance("Pack C", { modpack: packC, last_played: minutesAgo(60 * 24 * 2) }),
    instance("Creative", { loader: "vanilla", last_played: minutesAgo(60 * 24 * 5) }),
    instance("Speedrun", { last_played: minutesAgo(60 * 24 * 30) }),
  ];
  const s = await env.open({ instances: list });
  const { page } = s;
  await until(async () => (await page.locator(".recent-card").count()) === 4, "four recent cards");
  assertEq(await page.locator(".recent-card-name").allInnerTexts(), ["Pack A Survival", "Pack B", "Pack C", "Creative"], "recent order");
  const hints = await page.locator(".recent-card .hint").allInnerTexts();
  assertEq(hints.slice(0, 4), ["fabric · MC 1.20.1", "vor 5 min", "quilt · MC 1.21.1", "vor 3 h"], "card hints");
  await page.locator(".news-row").first().waitFor();
  assertEq(await page.locator(".news-row").count(), 1, "one news item");
  const row = await text(page, ".news-row");
  assert(row.includes("Update für Pack A") && row.includes("1.0.0 → 1.2.0"), `news row text: ${row}`);
  const reqs = env.outside.state.requests.filter((r) => r.method === "GET" && r.path.startsWith("/modrinth/"));
  assertEq(reqs.map((r) => r.path + r.search).sort(), ["/modrinth/v2/project/pack-a/version", "/modrinth/v2/project/pack-b/version", "/modrinth/v2/project/pack-c/version"], "catalogue requests");
  await screenshot(page, "01-home");

  await page.locator(".news-row").getByRole("button", { name: "Öffnen" }).click();
  await until(async () => (await text(page, ".instance-detail h2")) === "Pack A Survival", "jump target selected");
  assertEq(await text(page, ".instance-row.active .instance-name"), "Pack A Survival", "active row");
  // The jump target stays for a later visit through the sidebar.
  await page.locator(".instance-row", { hasText: "Creative" }).click();
  await s.nav("Home");
  await s.nav("Modpacks");
  await until(async () => (await text(page, ".instance-detail h2")) === "Pack A Survival", "jump target kept");
  await done(s);
}

async function signIn(env) {
  env.outside.state.ranks = { ranks: { [STEVE.uuid]: "admin", [ALEX.uuid.toUpperCase()]: "vip" }, players: [] };
  env.outside.state.bodyMissing.add(STEVE.username);
  const s = await env.open({});
  const { page } = s;
  await s.nav("Accounts");
  await page.getByText("Noch kein Account verbunden.").waitFor();
  const button = page.locator(".page-header .btn.primary");
  await button.click();
  await until(async () => (await button.innerText()).includes("Login-Fenster offen..."), "opening state");
  assert(await button.isDisabled(), "sign-in button disabled while the window is open");
  assertEq((await s.calls("auth_open_window")).length, 1, "auth_open_window calls");

  await s.fake(() => window.__fake.failSignIn("access_denied: The user has denied access"));
  await page.locator(".error-box", { hasText: "Login fehlgeschlagen" }).waitFor();
  assert((await text(page, ".error-box")).includes("access_denied: The user has denied access"), "error message");
  await page.locator(".error-box").getByRole("button", { name: "OK" }).click();
  await until(async () => (await page.locator(".error-box").count()) === 0, "error dismissed");

  await button.click();
  await s.fake((acc) => window.__fake.signIn(acc), STEVE);
  await until(async () => (await text(page, ".account-tag")).includes(STEVE.username), "account tag name");
  assert((await text(page, ".account-tag")).includes("Microsoft"), "account tag hint");
  await until(async () => (await button.innerText()).includes("Mit Microsoft anmelden"), "idle again");
  await page.locator(".account-card.active .tag.active", { hasText: "aktiv" }).waitFor();
  await until(async () => (await page.locator(".player-rank").count()) === 1, "rank shown");
  assertEq(await text(page, ".player-rank"), "OWNER", "rank label (shown upper case)");
  assertEq(await text(page, ".player-name"), STEVE.username, "player name");
  const color = await page.locator(".player-card").evaluate((el) => el.style.getPropertyValue("--rank-color"));
  assertEq(color, "#ff5d8f", "rank colour");
  const body = page.locator(".player-skin img");
  await until(async () => (await body.getAttribute("src"))?.endsWith(`/heads/body/${STEVE.uuid}/300`), "body render fallback");
  await until(() => body.evaluate((img) => img.complete && img.naturalWidth > 0), "body render loaded");
  const avatar = await page.locator(".account-tag img").getAttribute("src");
  assertEq(avatar, `${env.outside.endpoints.mc_heads}/avatar/${STEVE.uuid}/40`, "avatar address");
  await screenshot(page, "05-accounts");

  // A second account: its rank is listed under an upper-case uuid, so it has none.
  await s.fake((acc) => window.__fake.signIn(acc), ALEX);
  await until(async () => (await text(page, ".account-tag")).includes(ALEX.username), "second account active");
  await until(async () => (await page.locator(".player-rank").count()) === 0, "no rank for upper-case key");
  await page.locator(".account-card", { hasText: STEVE.username }).getByRole("button", { name: "Aktivieren" }).click();
  await until(async () => (await text(page, ".account-tag")).includes(STEVE.username), "activated");
  assertEq((await s.calls("set_active_account")).at(-1).args, { uuid: STEVE.uuid }, "activate arguments");

  // Removal asks first.
  const removeSteve = () => page.locator(".account-card", { hasText: STEVE.username }).getByRole("button", { name: "Entfernen" }).click();
  let question = null;
  page.once("dialog", (d) => ((question = d.message()), d.dismiss()));
  await removeSteve();
  await until(() => question !== null, "question asked");
  assertEq(question, `Account "${STEVE.username}" entfernen?`, "question");
  assertEq((await s.calls("remove_account")).length, 0, "no removal on no");
  page.once("dialog", (d) => d.accept());
  await removeSteve();
  await until(async () => (await page.locator(".account-card").count()) === 1, "one account left");
  await until(async () => (await text(page, ".account-tag")).includes(ALEX.username), "remaining account active");
  await done(s);
}

async function ranksTimer(env) {
  env.outside.state.ranks = { ranks: {}, players: [] };
  const s = await env.open(signedIn(), undefined, { clock: true });
  const { page } = s;
  await page.locator(".player-card").waitFor();
  const loads = () => env.outside.state.requests.filter((r) => r.path === "/pack/ranks.json").length;
  await until(() => loads() === 1, "first ranks load");
  assertEq(await page.locator(".player-rank").count(), 0, "no rank yet");
  assertEq(await page.locator(".player-card").evaluate((el) => el.style.getPropertyValue("--rank-color")), "#8a90a4", "grey without rank");

  env.outside.state.ranks = { ranks: { [STEVE.uuid]: "suporter" } };
  await s.context.clock.fastForward(299_000);
  assertEq(loads(), 1, "no reload before 300 s");
  await s.context.clock.fastForward(1_000);
  await until(async () => (await page.locator(".player-rank").count()) === 1, "rank after the reload");
  assertEq(await text(page, ".player-rank"), "SUPPORTER", "supporter label");

  // A document without ranks keeps the map it has.
  env.outside.state.ranks = { players: [] };
  await s.context.clock.fastForward(300_000);
  await until(() => loads() === 3, "third load");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  assertEq(await text(page, ".player-rank"), "SUPPORTER", "rank kept");
  await done(s);
}

async function newInstance(env) {
  const s = await env.open({ ...signedIn(), versions: versionList() });
  const { page } = s;
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "Erstes Modpack erstellen" }).click();
  const modal = page.locator(".modal");
  await modal.getByRole("heading", { name: "Neues Modpack" }).waitFor();
  assertEq(await page.evaluate(() => document.activeElement?.getAttribute("placeholder")), "z.B. Vanilla 1.21", "name focused");
  await until(async () => (await modal.locator(".version-row").count()) === 200, "200 version rows");
  assertEq(await text(page, ".version-row.active .version-id"), "1.24.9", "first version selected");
  assertEq((await s.calls("list_versions"))[0].args, { includeSnapshots: false }, "releases first");
  const create = modal.getByRole("button", { name: "Erstellen" });
  await page.keyboard.type("   ");
  assert(await create.isDisabled(), "blank name keeps Erstellen disabled");
  await page.keyboard.type("Mein Pack  ");

  await modal.getByPlaceholder("1.21...").fill("1.20");
  await until(async () => (await modal.locator(".version-row").count()) === 10, "filtered rows");
  await modal.locator(".version-row", { hasText: "1.20.1" }).click();
  await modal.getByText("Snapshots zeigen").click();
  await until(async () => (await s.calls("list_versions")).length === 2, "snapshot reload");
  assertEq((await s.calls("list_versions"))[1].args, { includeSnapshots: true }, "snapshots asked");
  await modal.getByPlaceholder("1.21...").fill("");
  await until(async () => (await modal.locator(".tag.snapshot").count()) > 0, "snapshot tags");
  await modal.getByPlaceholder("1.21...").fill("1.20.1");
  assertEq(await text(page, ".version-row.active .version-id"), "1.20.1", "selection kept");

  await modal.locator(".loader-tab", { hasText: "Forge" }).filter({ hasText: "klassisch" }).click();
  await modal.getByText("Erst-Install dauert ~30s länger (Installer + Patches).").waitFor();
  await modal.locator(".loader-tab", { hasText: "Quilt" }).click();
  assertEq(await modal.locator(".loader-warn").count(), 0, "no warning for quilt");
  await screenshot(page, "03-new-modpack");
  await create.click();
  await until(async () => (await page.locator(".modal").count()) === 0, "dialog closed");
  const [created] = await s.calls("create_instance");
  assertEq(created.args, { name: "Mein Pack", versionId: "1.20.1" }, "create arguments");
  const id = await s.fake(() => window.__fake.state.instances[0].id);
  assertEq((await s.calls("set_instance_loader"))[0].args, { id, loader: "quilt" }, "loader arguments");
  await until(async () => (await text(page, ".instance-row .instance-meta")) === "quilt · 1.20.1", "new row");
  assertEq(await text(page, ".page-header .hint"), "1 Modpack", "count");
  await done(s);
}

async function play(env) {
  const inst = instance("Fabric Fun", { max_ram_mb: 4608 });
  const s = await env.open({ ...signedIn(), instances: [inst] });
  const { page } = s;
  await s.nav("Modpacks");
  await until(async () => (await text(page, ".instance-detail .hint")) === "fabric · Minecraft 1.20.1 · 4.5 GB RAM", "detail hint");
  await until(async () => (await s.fake(() => window.__fake.subscribers("game:log"))) === 1, "subscribed");
  const action = page.locator(".detail-head .actions .btn");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await until(async () => (await action.innerText()).trim() === "starting", "starting");
  assertEq((await s.calls("launch_instance"))[0].keys, ["instanceId"], "no server key");

  const emit = (ev, payload) => s.fake(([e, p]) => window.__fake.emit(e, p), [ev, payload]);
  await emit("install:progress", { instance_id: inst.id, stage: "libraries", current: 3, total: 10 });
  await until(async () => (await action.innerText()).trim() === "libraries 3/10", "progress text");
  assertEq(await page.locator(".progress-fill").evaluate((el) => el.style.width), "30%", "progress width");
  await page.locator(".instance-row .dot.installing").waitFor();
  await emit("install:progress", { instance_id: inst.id, stage: "fps:sodium", current: 1, total: 4 });
  await emit("install:progress", { instance_id: "other", stage: "assets", current: 1, total: 2 });
  assertEq((await action.innerText()).trim(), "libraries 3/10", "fps stage leaves the run state");

  await emit("game:log", { instance_id: inst.id, stream: "stdout", line: "[main/INFO]: Loading Minecraft 1.20.1 with Fabric" });
  await page.getByRole("button", { name: "⏹ Stoppen" }).waitFor();
  await page.locator(".instance-row .dot.running").waitFor();
  await emit("game:log", { instance_id: inst.id, stream: "stderr", line: "<b>not markup</b>" });
  await page.locator(".log-line.stderr", { hasText: "<b>not markup</b>" }).waitFor();
  assertEq(await page.locator(".log-pane b").count(), 0, "log lines shown as text");
  await s.fake(([id]) => {
    for (let i = 0; i < 520; i++) window.__fake.emit("game:log", { instance_id: id, stream: "stdout", line: `[Render thread/INFO]: line ${i}` });
  }, [inst.id]);
  await until(async () => (await page.locator(".log-line").last().innerText()) === "[Render thread/INFO]: line 519", "last line");
  assertEq(await page.locator(".log-line").count(), 500, "log keeps 500 lines");
  assertEq(await page.locator(".log-line").first().innerText(), "[Render thread/INFO]: line 20", "oldest dropped");
  // The end marker (and so the newest line) is scrolled into the pane's view.
  await until(
    () =>
      page.locator(".log-pane").evaluate((el) => {
        const pane = el.getBoundingClientRect();
        const lines = el.querySelectorAll(".log-line");
        const last = lines[lines.length - 1].getBoundingClientRect();
        return el.scrollTop > 0 && last.bottom <= pane.bottom + 1 && last.top >= pane.top;
      }),
    "log scrolled to the end",
  );
  await screenshot(page, "02-library-running");

  await page.getByRole("button", { name: "⏹ Stoppen" }).click();
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  assertEq((await s.calls("stop_instance"))[0].args, { instanceId: inst.id }, "stop arguments");

  await s.fake(() => (window.__FAKE_SEED__.launchError = "no compatible java found"));
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await page.locator(".error-box").waitFor();
  assertEq(await text(page, ".error-box"), "Fehler: no compatible java found", "launch error");
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  await done(s);
}

async function playSignedOut(env) {
  const s = await env.open({ instances: [instance("Solo")] });
  const { page } = s;
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await page.getByText("Mit deinem Microsoft / Mojang-Account anmelden").waitFor();
  assertEq(await text(page, ".nav-btn.active .nav-label"), "Accounts", "accounts shown");
  assertEq((await s.calls("launch_instance")).length, 0, "no launch");
  await done(s);

  // An active uuid that names no listed account counts as signed out.
  const t = await env.open({ accounts: [STEVE], active_uuid: ALEX.uuid });
  await t.nav("Accounts");
  await t.page.locator(".account-card", { hasText: STEVE.username }).getByRole("button", { name: "Aktivieren" }).waitFor();
  assertEq(await text(t.page, ".account-tag"), "Nicht eingeloggt", "signed out tag");
  assertEq(await t.page.locator(".player-card").count(), 0, "no player card");
  await done(t);
}

async function deleteAfterConfirm(env) {
  const a = instance("Keep Me");
  const b = instance("Remove Me", { loader: "vanilla" });
  const s = await env.open({ ...signedIn(), instances: [a, b] });
  const { page } = s;
  await s.nav("Modpacks");
  await page.locator(".instance-row", { hasText: "Remove Me" }).click();
  await until(async () => (await text(page, ".instance-detail h2")) === "Remove Me", "selected");
  let question = null;
  page.once("dialog", (d) => ((question = d.message()), d.dismiss()));
  await page.getByRole("button", { name: "Modpack löschen" }).click();
  await until(() => question !== null, "question");
  assertEq(question, "Modpack löschen? Welt-Daten gehen verloren.", "question text");
  assertEq((await s.calls("delete_instance")).length, 0, "nothing deleted on no");
  assertEq(await page.locator(".instance-row").count(), 2, "list unchanged");
  page.once("dialog", (d) => d.accept());
  await page.getByRole("button", { name: "Modpack löschen" }).click();
  await until(async () => (await page.locator(".instance-row").count()) === 1, "removed from list");
  assertEq((await s.calls("delete_instance"))[0].args, { id: b.id }, "delete arguments");
  await until(async () => (await text(page, ".instance-detail h2")) === "Keep Me", "first selected");
  await done(s);
}

async function ramAndLoader(env) {
  const inst = instance("Tweaks", { min_ram_mb: 2048, max_ram_mb: 4096 });
  const s = await env.open({ ...signedIn(), instances: [inst] });
  const { page } = s;
  await s.nav("Modpacks");
  const hint = () => text(page, ".instance-detail .hint");
  await until(async () => (await hint()) === "fabric · Minecraft 1.20.1 · 4 GB RAM", "detail");
  const nums = () => page.locator(".ram-editor .ram-value-num").allInnerTexts();

  // Keyboard moves change only the shown value.
  await page.getByRole("slider", { name: "Min" }).focus();
  await page.keyboard.press("ArrowRight");
  assertEq(await nums(), ["4", "2.5"], "shown after keyboard move");
  assertEq((await s.calls("update_instance_ram")).length, 0, "nothing committed by keys");

  // Releasing the maximum far left raises it to the minimum and commits both values.
  const max = page.getByRole("slider", { name: "Max" });
  const box = await max.boundingBox();
  await page.mouse.click(box.x + 2, box.y + box.height / 2);
  await until(async () => (await s.calls("update_instance_ram")).length === 1, "commit");
  assertEq((await s.calls("update_instance_ram"))[0].args, { id: inst.id, minRamMb: 2560, maxRamMb: 2560 }, "committed values");
  await until(async () => (await hint()) === "fabric · Minecraft 1.20.1 · 2.5 GB RAM", "reloaded after the change");

  await page.locator(".instance-detail .loader-tab", { hasText: "NeoForge" }).click();
  await until(async () => (await hint()).startsWith("neoforge · "), "loader changed");
  assertEq((await s.calls("set_instance_loader"))[0].args, { id: inst.id, loader: "neoforge" }, "loader arguments");
  assertEq(await text(page, ".instance-detail .loader-tab.active .loader-tab-label"), "NeoForge", "active loader");
  await done(s);
}

async function settings(env) {
  const seedSettings = { default_min_ram_mb: 2048, default_max_ram_mb: 4096, java_path: null, gc: "zgc", aikar_flags: true, fast_start: false };
  const s = await env.open({ settings: seedSettings, saveDelayMs: 40 });
  const { page } = s;
  await s.nav("Einstellungen");
  await page.getByText("Maximaler RAM").waitFor();
  const nums = () => page.locator(".ram-value-num").allInnerTexts();
  assertEq(await nums(), ["4", "2"], "initial values");
  const max = page.getByRole("slider", { name: "Maximaler RAM" });
  await max.focus();
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowLeft");
  await until(async () => JSON.stringify(await nums()) === '["1.5","1.5"]', "minimum pulled down");
  await page.getByText("✓ gespeichert").waitFor();
  const stored = () => s.fake(() => window.__fake.state.settings);
  await until(async () => (await stored()).default_max_ram_mb === 1536, "last change stored");
  assertEq(await stored(), { ...seedSettings, default_min_ram_mb: 1536, default_max_ram_mb: 1536 }, "stored settings");
  assertEq(await s.fake(() => window.__fake.maxSavesInFlight()), 1, "one save at a time");
  const scales = await page.locator(".ram-scale").allInnerTexts();
  assertEq(scales.map((t) => t.replace(/\s+/g, " ")), ["1 GB 32 GB", "0.5 GB 2 GB"], "scales");

  // A click at the far right end of the slider takes the largest value.
  const box = await max.boundingBox();
  await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
  await until(async () => (await nums())[0] === "32", "maximum at 32 GB");
  await until(async () => (await stored()).default_max_ram_mb === 32768, "maximum stored");

  const java = page.getByPlaceholder(/^z\.B\. /);
  await java.click();
  await page.keyboard.type("/usr/lib/jvm/java-17-openjdk-amd64/bin/java");
  await until(async () => (await stored()).java_path === "/usr/lib/jvm/java-17-openjdk-amd64/bin/java", "java path stored");
  await screenshot(page, "09-settings");
  await java.fill("");
  await until(async () => (await stored()).java_path === null, "cleared path stored as null");
  await done(s);
}

async function screenshots(env) {
  env.outside.state.ranks = { ranks: { [STEVE.uuid]: "mod" }, players: [] };
  env.outside.state.bodyMissing.clear();
  const list = [
    instance("Survival Plus", { last_played: minutesAgo(12) }),
    instance("Create: Above and Beyond", { loader: "forge", version_id: "1.18.2", max_ram_mb: 8192, last_played: minutesAgo(60 * 26) }),
    instance("Vanilla 1.21", { loader: "vanilla", version_id: "1.21.4", last_played: minutesAgo(60 * 5) }),
    instance("PvP Practice", { loader: "quilt", version_id: "1.8.9" }),
  ];
  for (const viewport of [
    { width: 1200, height: 760 },
    { width: 960, height: 600 },
  ]) {
    const s = await env.open({ ...signedIn(), instances: list, versions: versionList() }, viewport);
    const { page } = s;
    await until(async () => (await page.locator(".player-rank").count()) === 1, "rank");
    await until(() => page.locator(".player-skin img").evaluate((img) => img.complete && img.naturalWidth > 0), "body render");
    for (const [i, label] of NAV.entries()) {
      await s.nav(label);
      if (label === "Home") await page.locator(".recent-card").first().waitFor();
      if (label === "Modpacks") {
        await page.locator(".instance-detail h2").waitFor();
        await s.fake(([id]) => {
          window.__fake.emit("game:log", { instance_id: id, stream: "stdout", line: "[main/INFO]: Setting user: Steve_Zarvi" });
          window.__fake.emit("game:log", { instance_id: id, stream: "stderr", line: "[main/WARN]: Missing sound for event" });
        }, [list[0].id]);
        await page.locator(".log-line").nth(1).waitFor();
      }
      if (label === "Accounts") await page.locator(".account-card").waitFor();
      if (label === "Einstellungen") await page.getByText("Maximaler RAM").waitFor();
      await screenshot(page, `page-${String(i + 1).padStart(2, "0")}-${label.toLowerCase()}`);
    }
    await s.nav("Modpacks");
    await page.getByRole("button", { name: "+ Neues Modpack" }).click();
    await page.locator(".version-row").first().waitFor();
    await screenshot(page, "page-10-new-modpack-dialog");
    await done(s);
  }
}

export const journeys = [
  ["first start shows Home and Nicht eingeloggt", firstStart],
  ["Home shows recently played instances and modpack news", homeRecentAndNews],
  ["sign-in updates the account tag and the player card's rank", signIn],
  ["ranks list reloads every 300 s and keeps its map on a bad answer", ranksTimer],
  ["new instance with snapshots and a filter", newInstance],
  ["Play: progress, log lines, exit and a failed launch", play],
  ["Play while signed out goes to Accounts", playSignedOut],
  ["delete asks first and acts only on yes", deleteAfterConfirm],
  ["RAM editor commits on release; loader picker", ramAndLoader],
  ["settings: RAM coupling, saves one at a time, Java path", settings],
  ["screenshots of every page at both window sizes", screenshots],
];
