// Page journeys: the shell, Home and the Accounts page.
import { ALEX, STEVE, instance, minutesAgo, signedIn } from "./fixtures.mjs";
import { assert, assertEq, screenshot, until } from "./harness.mjs";
import { NAV, done, text } from "./common.mjs";

export async function firstStart(env) {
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

export async function homeRecentAndNews(env) {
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

export async function signIn(env) {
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

export async function ranksTimer(env) {
  env.outside.state.ranks = { ranks: {}, players: [] };
  const ranksRequests = () => env.outside.state.requests.filter((r) => r.path === "/pack/ranks.json").length;
  const before = ranksRequests();
  const loads = () => ranksRequests() - before;
  const s = await env.open(signedIn(), undefined, { clock: true });
  const { page } = s;
  await page.locator(".player-card").waitFor();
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

export async function endlessAnimationsPause(env) {
  const inst = instance("Paused");
  const s = await env.open({ ...signedIn(), instances: [inst] });
  const { page } = s;
  const states = () =>
    page.evaluate(() => {
      const play = (sel, pseudo) => {
        const el = document.querySelector(sel);
        return el ? getComputedStyle(el, pseudo).animationPlayState : null;
      };
      return [play(".server-dot"), play("body", "::before"), play(".player-card"), play(".hero-banner", "::before")];
    });
  const running = ["running", "running", "running, running", "running"];
  const paused = ["paused", "paused", "running, paused", "paused"];
  await page.locator(".player-card").waitFor();
  await until(async () => JSON.stringify(await states()) === JSON.stringify(running), "running while focused");
  const windowEvent = (name) => page.evaluate((n) => window.dispatchEvent(new Event(n)), name);

  await windowEvent("blur");
  assertEq(await states(), paused, "paused while the window is not focused");
  // A page shown meanwhile still plays its entrance.
  await s.nav("Einstellungen");
  assertEq(await page.locator(".page").evaluate((el) => getComputedStyle(el).animationPlayState), "running", "page-in plays");
  await s.nav("Home");
  await windowEvent("focus");
  assertEq(await states(), running, "resumed on focus");

  // While a game of the launcher runs, the animations hold still even in a focused window.
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await s.fake(([id]) => window.__fake.emit("game:log", { instance_id: id, stream: "stdout", line: "up" }), [inst.id]);
  await page.getByRole("button", { name: "⏹ Stoppen" }).waitFor();
  assertEq((await states()).slice(0, 3), paused.slice(0, 3), "paused while the game runs");
  await page.getByRole("button", { name: "⏹ Stoppen" }).click();
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  assertEq((await states()).slice(0, 3), running.slice(0, 3), "resumed after the exit");
  await done(s);
}

// After 30 s without pointer or key input the ambient motion rests, and the next input wakes it;
// a spinner, a loading dot, the progress bar and the log of work in progress go on meanwhile.
export async function ambientRest(env) {
  const inst = instance("Resting");
  const s = await env.open({ ...signedIn(), instances: [inst] }, undefined, { clock: true });
  const { page } = s;
  const plays = (selectors) =>
    page.evaluate(
      (list) =>
        list.map(([sel, pseudo]) => {
          const el = document.querySelector(sel);
          return el ? getComputedStyle(el, pseudo).animationPlayState : null;
        }),
      selectors,
    );
  const ambient = () => plays([[".server-dot"], ["body", "::before"], [".player-card"], [".twinkle.t1"], [".player-skin"]]);
  const work = () => plays([[".detail-head .spinner"], [".instance-row .dot.installing"]]);
  const awake = ["running", "running", "running, running", "running", "running"];
  const resting = ["paused", "paused", "running, paused", "paused", "paused"];
  const emit = (ev, payload) => s.fake(([e, p]) => window.__fake.emit(e, p), [ev, payload]);

  await page.locator(".player-card").waitFor();
  await s.nav("Modpacks");
  await page.getByRole("button", { name: "▶ Spielen" }).click();
  await emit("install:progress", { instance_id: inst.id, stage: "libraries", current: 1, total: 10 });
  await page.locator(".instance-row .dot.installing").waitFor();
  // From here the page's time moves only when the journey says so; this move is the last input.
  await s.context.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  await page.mouse.move(400, 200);
  await s.context.clock.runFor(29_999);
  assertEq(await ambient(), awake, "ambient motion plays up to 30 s after the last input");
  await s.context.clock.runFor(1);
  assertEq(await ambient(), resting, "ambient motion rests 30 s after the last input");
  assertEq(await work(), ["running", "running"], "the spinner and the loading dot play on");
  await emit("install:progress", { instance_id: inst.id, stage: "libraries", current: 5, total: 10 });
  await until(async () => (await page.locator(".progress-fill").evaluate((el) => el.style.width)) === "50%", "the progress bar moves");
  await emit("game:log", { instance_id: inst.id, stream: "stdout", line: "resting but logging" });
  await page.locator(".log-line", { hasText: "resting but logging" }).waitFor();
  await emit("game:exit", { instance_id: inst.id, code: 0 });
  await page.getByRole("button", { name: "▶ Spielen" }).waitFor();
  assertEq(await ambient(), resting, "still resting after the game, without input");

  // Each kind of input wakes the ambient motion, and the rest comes back 30 s after it.
  const title = await page.locator("h1").boundingBox();
  const [x, y] = [title.x + 4, title.y + 4];
  await page.mouse.move(x, y);
  const inputs = [
    ["a pointer move", () => page.mouse.move(x + 8, y)],
    ["a key", () => page.keyboard.press("Shift")],
    ["the wheel", () => page.mouse.wheel(0, 40)],
    ["a press", async () => {
      await page.mouse.down();
      await page.mouse.up();
    }],
  ];
  for (const [what, act] of inputs) {
    await s.context.clock.runFor(REST_MS);
    assertEq(await ambient(), resting, `resting before ${what}`);
    await act();
    await until(async () => JSON.stringify(await ambient()) === JSON.stringify(awake), `awake after ${what}`).catch(
      async (err) => {
        const root = await page.evaluate(() => [document.documentElement.className, document.hasFocus(), document.visibilityState]);
        throw new Error(`${err.message}; the root's classes, focus and visibility: ${JSON.stringify(root)}`);
      },
    );
  }
  await done(s);
}

const REST_MS = 30_000;
