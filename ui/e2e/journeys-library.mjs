// Page journeys: the Library page and its dialogs.
import { ALEX, STEVE, instance, signedIn, versionList } from "./fixtures.mjs";
import { assert, assertEq, screenshot, until } from "./harness.mjs";
import { done, text } from "./common.mjs";

export async function newInstance(env) {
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

export async function play(env) {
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

export async function playSignedOut(env) {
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

export async function deleteAfterConfirm(env) {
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

  // A deletion clears the selection even when the reload after it fails.
  const t = await env.open({ ...signedIn(), instances: [a, b] });
  await t.nav("Modpacks");
  await t.page.locator(".instance-row", { hasText: "Remove Me" }).click();
  await until(async () => (await text(t.page, ".instance-detail h2")) === "Remove Me", "selected again");
  await t.fake(() => {
    const inner = window.zarvi.invoke.bind(window.zarvi);
    window.zarvi.invoke = (name, args) =>
      name === "list_instances" ? (inner(name, args), Promise.reject("list failed")) : inner(name, args);
  });
  t.page.once("dialog", (d) => d.accept());
  await t.page.getByRole("button", { name: "Modpack löschen" }).click();
  await until(async () => (await t.calls("list_instances")).length >= 2, "reload asked");
  await until(async () => (await text(t.page, ".instance-detail")) === "Wähle ein Modpack.", "selection cleared");
  await done(t);
}

export async function ramAndLoader(env) {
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

export async function modsListFailure(env) {
  const s = await env.open({ ...signedIn(), instances: [instance("Kaputt")], modsError: "io: Permission denied" });
  await s.nav("Modpacks");
  const hint = () => text(s.page, ".detail-card:has-text(\"Installierte Mods\") .hint");
  await until(async () => (await hint()) === "Mods konnten nicht geladen werden: io: Permission denied", "the failure's text");
  await done(s);
}

// A switch or removal that the back end refuses says why in the page's message box; the row is
// free again and the list is not read again.
export async function modActionFailures(env) {
  const inst = instance("Gesperrt");
  const mod = (filename, enabled) => ({ filename, size: 2048, enabled, project_id: null, version_id: null,
    version_number: null, project_title: null, icon_url: null });
  const s = await env.open({ ...signedIn(), instances: [inst], mods: { [inst.id]: [mod("on.jar", true), mod("off.jar", false)] } });
  const { page } = s;
  await s.nav("Modpacks");
  await until(async () => (await page.locator(".installed-mod-row").count()) === 2, "the rows");
  await s.fake(() => {
    const inner = window.zarvi.invoke.bind(window.zarvi);
    window.zarvi.invoke = (name, args) =>
      name === "set_mod_enabled" || name === "remove_instance_mod"
        ? (inner(name, args), Promise.reject(`io: ${args.filename}: Permission denied`))
        : inner(name, args);
  });
  const row = (file) => page.locator(".installed-mod-row", { hasText: file });
  const cases = [
    ["switching off", "on.jar", ".toggle-switch", "Mod konnte nicht deaktiviert werden: io: on.jar: Permission denied"],
    ["switching on", "off.jar", ".toggle-switch", "Mod konnte nicht aktiviert werden: io: off.jar: Permission denied"],
    ["removing", "on.jar", ".btn.danger", "Mod konnte nicht entfernt werden: io: on.jar: Permission denied"],
  ];
  for (const [what, file, button, message] of cases) {
    const listings = (await s.calls("list_instance_mods")).length;
    const alerts = [];
    const answer = (d) => (d.type() === "alert" && alerts.push(d.message()), d.accept());
    page.on("dialog", answer);
    await row(file).locator(button).click();
    await until(() => alerts.length === 1, `${what}: the message`);
    page.off("dialog", answer);
    assertEq(alerts, [message], `${what}: the message's text`);
    await until(() => row(file).locator(button).isEnabled(), `${what}: the row is free again`);
    assertEq((await s.calls("list_instance_mods")).length, listings, `${what}: no new listing`);
  }
  assertEq(await page.locator(".installed-mod-row").count(), 2, "both rows stay");
  await done(s);
}

// The update offers asked for the loader chosen before answer after those for the loader chosen
// now: the panel keeps the offer for the loader chosen now.
export async function lateOfferAfterLoaderChange(env) {
  const inst = instance("Umsteiger");
  const mod = { filename: "sodium.jar", size: 2048, enabled: true, project_id: "p1", version_id: "sv1",
    version_number: "0.5", project_title: "Sodium", icon_url: null };
  const s = await env.open({ ...signedIn(), instances: [inst], mods: { [inst.id]: [mod] } });
  const { page } = s;
  const version = (id, number, loader) => ({ id, project_id: "p1", version_number: number, loaders: [loader],
    game_versions: ["1.20.1"], dependencies: [],
    files: [{ url: `https://cdn.example/sodium-${number}.jar`, filename: `sodium-${number}.jar`, primary: true, hashes: {} }] });
  const held = [];
  await page.route((url) => url.pathname.endsWith("/modrinth/v2/project/p1/version"), (route) => {
    if (route.request().method() === "OPTIONS") return route.continue();
    const loader = JSON.parse(new URL(route.request().url()).searchParams.get("loaders"))[0];
    const answer = () => route.fulfill({ status: 200, contentType: "application/json",
      headers: { "Access-Control-Allow-Origin": "*" }, body: JSON.stringify([version(`v-${loader}`, `0.6-${loader}`, loader)]) });
    return loader === "fabric" ? held.push(answer) : answer();
  });
  const offers = () => page.locator(".mod-update-btn").allInnerTexts();

  await s.nav("Modpacks");
  await until(() => held.length === 1, "the fabric offers held");
  await page.locator(".instance-detail .loader-tab", { hasText: "Quilt" }).click();
  await until(async () => (await offers()).join() === "↑ 0.6-quilt", "the quilt offer");
  const received = page.waitForEvent("requestfinished", (r) => r.url().includes("fabric"));
  await held[0]();
  await received;
  // The page has read the answer and drawn what it gave.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
  assertEq(await offers(), ["↑ 0.6-quilt"], "the offer for the loader chosen now stays");
  await done(s);
}

export async function crashDialog(env) {
  const inst = instance("Crashy", { max_ram_mb: 4096 });
  const issues = [
    { kind: "missing_mod", mod_id: "fabric-api", required_version: "0.83.0", wanted_by: "modmenu" },
    { kind: "outdated_mod", mod_id: "sodium", required_version: null, current_version: null, wanted_by: "iris" },
    { kind: "out_of_memory", current_max_mb: null },
    { kind: "crashing_mod", mod_id: "ghost", filename: null, reason: "Im Crash-Report als Verursacher markiert" },
    { kind: "unknown", reason: "<i>java.lang.IllegalStateException</i>" },
  ];
  const analysis = { log_path: "/x/latest.log", crash_path: null, raw_excerpt: "line one\n<b>line two</b>", issues };
  const s = await env.open({ ...signedIn(), instances: [inst], crash: { analysis, found: { sodium: false } } });
  const { page } = s;
  await s.nav("Modpacks");
  // The app's store and the Library page both follow the exits.
  await until(async () => (await s.fake(() => window.__fake.subscribers("game:exit"))) === 2, "subscribed");
  const emit = (ev, payload) => s.fake(([e, p]) => window.__fake.emit(e, p), [ev, payload]);

  // A normal end and a killed game open nothing.
  await emit("game:exit", { instance_id: inst.id, code: 0 });
  await emit("game:exit", { instance_id: inst.id, code: null });
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  assertEq((await s.calls("analyze_crash")).length, 0, "no analysis after code 0 or null");

  await emit("game:exit", { instance_id: inst.id, code: 1 });
  const modal = page.locator(".modal.crash-modal");
  await modal.getByRole("heading", { name: "Spiel ist abgestürzt" }).waitFor();
  assertEq((await s.calls("analyze_crash"))[0].args, { instanceId: inst.id }, "analysis asked");
  assertEq(await text(page, ".crash-head .hint"), "5 Probleme erkannt · 4 davon auto-fixbar", "hint line");
  const rows = modal.locator(".crash-issue");
  assertEq(await rows.locator(".crash-issue-title").allInnerTexts(), [
    "Fehlende Mod: fabric-api", "Veraltete Mod: sodium", "Nicht genug RAM", "Mod stürzt ab: ghost", "Unbekannter Crash",
  ], "titles");
  assertEq(await rows.locator(".crash-issue-desc").allInnerTexts(), [
    'wird von "modmenu" benötigt', "Hast ?, gebraucht neuere Version", "Erhöht max RAM von 4.0 GB auf 6.0 GB",
    "Im Crash-Report als Verursacher markiert", "<i>java.lang.IllegalStateException</i>",
  ], "descriptions, outside text shown as text");
  assertEq(await rows.nth(3).locator("button").count(), 0, "no button without a file");
  assertEq(await rows.nth(4).locator("button").count(), 0, "no button for unknown");
  assertEq(await modal.locator("i, b").count(), 0, "no markup from outside");

  await rows.nth(0).getByRole("button", { name: "Installieren" }).click();
  await rows.nth(0).locator(".tag.active", { hasText: "✓ Gefixt" }).waitFor();
  assert(await rows.nth(0).evaluate((el) => el.classList.contains("fixed")), "row marked fixed");
  assertEq((await s.calls("fix_missing_mod"))[0].args, { instanceId: inst.id, modId: "fabric-api" }, "missing repair");

  await rows.nth(1).getByRole("button", { name: "Updaten" }).click();
  await modal.locator(".error-box").waitFor();
  assertEq(await text(modal, ".error-box"), 'Error: Kein passendes Update für "sodium" gefunden', "not-found text");
  await rows.nth(1).getByRole("button", { name: "Updaten" }).waitFor();

  await rows.nth(2).getByRole("button", { name: "RAM erhöhen" }).click();
  await rows.nth(2).getByText("✓ Gefixt").waitFor();
  assertEq(await modal.locator(".error-box").count(), 0, "the next repair clears the error");
  assertEq((await s.calls("fix_oom"))[0].args, { instanceId: inst.id, newMaxRamMb: 6144 }, "oom repair");
  assertEq(await rows.nth(2).locator(".crash-issue-desc").innerText(), "Erhöht max RAM von 4.0 GB auf 6.0 GB", "old texts kept");
  await modal.getByRole("button", { name: "Trotzdem nochmal starten" }).waitFor();

  await modal.getByRole("button", { name: "▸ Log anzeigen" }).click();
  assertEq(await text(modal, ".crash-log"), "line one\n<b>line two</b>", "excerpt as text");
  await screenshot(page, "12-crash-dialog");
  await modal.getByRole("button", { name: "▾ Log einklappen" }).click();
  assertEq(await modal.locator(".crash-log").count(), 0, "excerpt folded");

  // A new crash replaces the dialog; with everything fixed the retry becomes the big button.
  await s.fake(() => {
    window.__fake.state.crash.analysis = {
      log_path: null, crash_path: null, raw_excerpt: "",
      issues: [{ kind: "crashing_mod", mod_id: "bad", filename: "bad.jar", reason: "Grund" }],
    };
  });
  await emit("game:exit", { instance_id: inst.id, code: 137 });
  await until(async () => (await text(page, ".crash-head .hint")) === "1 Problem erkannt · 1 davon auto-fixbar", "new dialog");
  await modal.getByRole("button", { name: "Deaktivieren" }).click();
  assertEq((await s.calls("fix_crashing_mod"))[0].args, { instanceId: inst.id, filename: "bad.jar" }, "crashing repair");
  const retry = modal.getByRole("button", { name: "▶ Erneut starten" });
  await retry.waitFor();
  assertEq(await retry.getAttribute("class"), "btn primary big", "big retry");
  await retry.click();
  await until(async () => (await page.locator(".crash-modal").count()) === 0, "dialog closed");
  await until(async () => (await s.calls("launch_instance")).length === 1, "started again");
  assertEq((await s.calls("launch_instance"))[0].args, { instanceId: inst.id }, "same instance, no server");

  // No issues at all; the backdrop closes the dialog.
  await s.fake(() => {
    window.__fake.state.crash.analysis = { log_path: null, crash_path: null, raw_excerpt: "", issues: [] };
  });
  await emit("game:exit", { instance_id: inst.id, code: 1 });
  await modal.getByText("Wir konnten kein bekanntes Muster im Crash-Report erkennen. Schau ins Log für Details.").waitFor();
  assertEq(await text(page, ".crash-head .hint"), "Konnte das Problem nicht automatisch erkennen.", "no-issue hint");
  await modal.getByRole("button", { name: "Trotzdem nochmal starten" }).waitFor();
  await page.mouse.click(5, 5);
  await until(async () => (await page.locator(".crash-modal").count()) === 0, "backdrop closes");

  // A failed analysis opens nothing.
  await s.fake(() => {
    window.__fake.state.crash.analyzeError = "io: broken";
  });
  await emit("game:exit", { instance_id: inst.id, code: 1 });
  await until(async () => (await s.calls("analyze_crash")).length === 4, "asked again");
  assertEq(await page.locator(".crash-modal").count(), 0, "no dialog after a failed analysis");
  await done(s);
}

export async function runSurvivesNavigation(env) {
  const inst = instance("Long Session");
  const s = await env.open({ ...signedIn(), instances: [inst] });
  const { page } = s;
  const emit = (ev, payload) => s.fake(([e, p]) => window.__fake.emit(e, p), [ev, payload]);
  await s.nav("Modpacks");
  await until(async () => (await s.fake(() => window.__fake.subscribers("game:log"))) === 1, "subscribed");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await emit("game:log", { instance_id: inst.id, stream: "stdout", line: "[main/INFO]: started" });
  await page.getByRole("button", { name: "⏹ Stoppen" }).waitFor();

  // Away on Home, the game keeps writing; its lines and its state are kept.
  await s.nav("Home");
  await page.locator(".hero-title").waitFor();
  await emit("game:log", { instance_id: inst.id, stream: "stdout", line: "[Render thread/INFO]: while away" });
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "⏹ Stoppen" }).waitFor();
  await page.locator(".instance-row .dot.running").waitFor();
  assertEq(await page.locator(".log-line").allInnerTexts(), ["[main/INFO]: started", "[Render thread/INFO]: while away"], "log kept");
  assertEq(await s.fake(() => window.__fake.subscribers("game:log")), 1, "one subscription for the app");

  await page.getByRole("button", { name: "⏹ Stoppen" }).click();
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  assertEq((await s.calls("stop_instance"))[0].args, { instanceId: inst.id }, "stop arguments");

  // An exit that arrives while another page is shown is not missed either.
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await emit("game:log", { instance_id: inst.id, stream: "stdout", line: "again" });
  await page.getByRole("button", { name: "⏹ Stoppen" }).waitFor();
  await s.nav("Einstellungen");
  await emit("game:exit", { instance_id: inst.id, code: 0 });
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  await done(s);
}

export async function windowFit(env) {
  const long = instance("Ein sehr langer Instanzname ".repeat(6).trim());
  const unbroken = instance("X".repeat(160));
  const account = { uuid: STEVE.uuid, username: "Ein_Spieler_mit_langem_Namen_" + "y".repeat(40) };
  for (const viewport of [{ width: 1200, height: 760 }, { width: 960, height: 600 }]) {
    const s = await env.open({ ...signedIn(account), instances: [long, unbroken] }, viewport);
    const { page } = s;
    const what = `${viewport.width}x${viewport.height}`;
    // Brand, links, server box and account tag are all inside the window; only the list scrolls.
    const inside = (sel) =>
      page.locator(sel).evaluate((el) => {
        const r = el.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= window.innerHeight && r.height > 0;
      });
    for (const sel of [".brand", ".server-site-link", ".server-box", ".account-tag"]) {
      assert(await inside(sel), `${sel} inside the window at ${what}`);
    }
    assertEq(await page.locator(".sidebar").evaluate((el) => el.scrollHeight <= el.clientHeight), true, `sidebar itself does not scroll at ${what}`);
    const oneLine = (sel) =>
      page.locator(sel).first().evaluate((el) => {
        const style = getComputedStyle(el);
        const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.5;
        return el.getBoundingClientRect().height < 2 * line && style.textOverflow === "ellipsis" && el.scrollWidth > el.clientWidth;
      });
    assert(await oneLine(".account-tag .username"), `account name on one line with an ellipsis at ${what}`);

    await s.nav("Modpacks");
    for (const inst of [long, unbroken]) {
      await page.locator(".instance-row", { hasText: inst.name.slice(0, 20) }).first().click();
      await until(async () => (await page.locator(".detail-head h2").innerText()) === inst.name, "detail shown");
      assert(await oneLine(".detail-head h2"), `detail heading on one line with an ellipsis at ${what}`);
      const fits = await page.evaluate(() => {
        const content = document.querySelector(".content");
        const play = document.querySelector(".detail-head .actions .btn").getBoundingClientRect();
        return content.scrollWidth <= content.clientWidth && play.right <= window.innerWidth;
      });
      assert(fits, `Play in view and no sideways scrolling at ${what}`);
    }
    await screenshot(page, "window-fit-library-long-names");
    await done(s);
  }
}

export async function addModJump(env) {
  const fab = instance("Fabric Welt");
  const van = instance("Nur Vanilla", { loader: "vanilla" });
  const s = await env.open({ instances: [fab, van] });
  const { page } = s;
  await s.nav("Modpacks");
  await page.locator(".instance-row", { hasText: "Nur Vanilla" }).click();
  await until(async () => (await text(page, ".instance-detail h2")) === "Nur Vanilla", "vanilla detail");
  assertEq(await page.getByRole("button", { name: "+ Mod hinzufügen" }).count(), 0, "no mods card for vanilla");
  await page.locator(".instance-row", { hasText: "Fabric Welt" }).click();
  const card = page.locator(".detail-card", { hasText: "Installierte Mods" });
  await card.getByRole("button", { name: "+ Mod hinzufügen" }).click();
  await page.getByRole("heading", { name: "Entdecken" }).waitFor();
  assertEq(await text(page, ".nav-btn.active .nav-label"), "Entdecken", "the Discover page");
  await done(s);
}

// The buttons with a fill of their own keep it on hover: the shared button's hover fill (a faint
// grey) never replaces it.
export async function gradientHover(env) {
  const st = env.outside.state;
  const kept = st.status;
  st.status = { status: 200, body: { online: true } };
  const inst = instance("Fabric Fun");
  const s = await env.open({ ...signedIn(), instances: [inst] });
  const { page } = s;
  const look = (button) =>
    button.evaluate(async (el) => {
      await Promise.all(el.getAnimations().map((a) => a.finished.catch(() => null)));
      const cs = getComputedStyle(el);
      return { image: cs.backgroundImage, color: cs.backgroundColor };
    });
  const check = async (button, what) => {
    await page.mouse.move(1, 1);
    const rest = await look(button);
    assert(rest.image.includes("gradient") || rest.color !== "rgba(0, 0, 0, 0)", `${what} has a fill of its own`);
    await button.hover();
    assertEq(await look(button), rest, `${what}: the fill on hover`);
  };

  await s.nav("Modpacks");
  await check(page.getByRole("button", { name: "+ Neues Modpack" }), "+ Neues Modpack");
  await check(page.locator(".fps-btn"), "⚡ FPS Boost");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await s.fake(([id]) => window.__fake.emit("game:log", { instance_id: id, stream: "stdout", line: "up" }), [inst.id]);
  await check(page.getByRole("button", { name: "⏹ Stoppen" }), "⏹ Stoppen");

  await s.nav("Server");
  await page.locator(".status-pill.online").waitFor();
  await check(page.locator(".join-btn"), "🚀 Direkt beitreten");

  await page.evaluate(() => sessionStorage.setItem("zarvi.tuning.unlocked", "yes"));
  await s.nav("Tuning");
  await check(page.getByRole("button", { name: "🔄 ALLES ZURÜCKSETZEN" }), "🔄 ALLES ZURÜCKSETZEN");
  st.status = kept;
  await done(s);
}
