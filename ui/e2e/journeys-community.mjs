// Page journeys: the Server, Team and Skin pages.
import { ALEX, STEVE, instance, minutesAgo, signedIn } from "./fixtures.mjs";
import { assert, assertEq, screenshot, until } from "./harness.mjs";
import { done, text } from "./common.mjs";
import { makePng } from "./servers.mjs";

const HOST = "play.zarvi.example";
const ERR = "Konnte Server-Status nicht abrufen: ";

async function showServer(s) {
  await s.nav("Home");
  await s.nav("Server");
  await s.page.locator(".server-page").waitFor();
  await until(async () => (await s.page.locator(".status-pill.loading").count()) === 0, "first status answer");
}

// Each answer is shown as far as it goes; a broken one leaves the page up with the error box.
export async function serverPartialStatus(env) {
  const list = [instance("Alt", { last_played: minutesAgo(600) }), instance("Neu", { last_played: minutesAgo(5) }), instance("Nie")];
  const st = env.outside.state;
  st.status = { status: 200, body: {} };
  const s = await env.open({ ...signedIn(), instances: list });
  const { page } = s;
  await showServer(s);
  const statusReq = st.requests.filter((r) => r.path.startsWith("/mcstatus/"));
  assertEq(statusReq.map((r) => r.path + r.search), [`/mcstatus/v2/status/java/${HOST}?query=false`], "status request");
  assertEq(await text(page, ".status-pill"), "● OFFLINE", "empty answer: offline");
  assertEq(await text(page, ".server-banner-name"), HOST, "banner heading");
  assertEq(await text(page, ".server-banner-icon.placeholder"), "Z", "placeholder icon");
  assertEq(await page.locator(".server-motd, .server-meta-item, .error-box, .card").count(), 0, "nothing else from an empty answer");
  assert(await page.locator(".join-btn").isDisabled(), "join disabled while offline");
  assertEq(await text(page, ".join-picker-name"), "Neu", "latest played preselected");
  assertEq(await page.locator(".join-btn").getAttribute("title"), "Startet Neu und joined direkt", "join tooltip");

  // A list of MOTD lines holding markup, players hidden, no version name.
  st.status = {
    status: 200,
    body: { online: true, motd: { clean: ["<b>Willkommen</b>", "<script>x()</script>"] }, players: { online: 3 }, version: {} },
  };
  await showServer(s);
  assertEq(await text(page, ".status-pill"), "● ONLINE", "online");
  assertEq(await text(page, ".server-motd"), "<b>Willkommen</b>\n<script>x()</script>", "motd as text, two lines");
  assertEq(await page.locator(".server-motd b, .server-motd script").count(), 0, "no markup from the motd");
  assertEq(await page.locator(".server-meta-item").allInnerTexts(), ["MC", "3 / ? Spieler"], "meta row");
  assertEq(await text(page, ".card h2"), "Online Spieler (3)", "hidden list heading");
  await page.getByText("Server zeigt keine Spielerliste (vermutlich versteckt).").waitFor();
  assert(!(await page.locator(".join-btn").isDisabled()), "join enabled while online");

  // Online, no list and nobody on: no card.
  st.status = { status: 200, body: { online: true, players: { online: 0, max: 20, list: [] } } };
  await showServer(s);
  assertEq(await page.locator(".card").count(), 0, "no player card");

  // Not JSON, an error status, and a JSON value that is no object.
  st.status = { status: 200, body: "<html>Wartung</html>" };
  await showServer(s);
  assert((await text(page, ".error-box")).startsWith(ERR + "SyntaxError"), "not JSON: " + (await text(page, ".error-box")));
  assertEq(await text(page, ".status-pill"), "● OFFLINE", "no status read");
  st.status = { status: 503, statusText: "Service Unavailable", body: "" };
  await showServer(s);
  assertEq(await text(page, ".error-box"), ERR + "Service Unavailable", "error status");
  st.status = { status: 200, body: [1, 2] };
  await showServer(s);
  assertEq(await page.locator(".error-box").count(), 0, "array answer: no error");
  assertEq(await text(page, ".status-pill"), "● OFFLINE", "array answer: offline");

  // An answer that arrives after the page was left changes nothing.
  st.status = { status: 200, body: { online: true }, delayMs: 300 };
  const replies = st.statusReplies;
  await s.nav("Home");
  await s.nav("Server");
  await s.nav("Home");
  await until(() => st.statusReplies > replies, "late answer sent");
  await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  assertEq(await page.locator(".server-page").count(), 0, "home still shown");
  await done(s);
}

// Polling every 30 s: a failure after a success keeps the status and adds the error box.
export async function serverPolling(env) {
  const st = env.outside.state;
  const online = {
    online: true,
    players: { online: 1, max: 50, list: [{ uuid: STEVE.uuid, name_clean: "<img src=x onerror=alert(1)>" }] },
  };
  st.status = { status: 200, body: online };
  const s = await env.open({ ...signedIn(), instances: [instance("Solo")] }, undefined, { clock: true });
  const { page } = s;
  await s.nav("Server");
  await page.locator(".status-pill.online").waitFor();
  const count = () => st.requests.filter((r) => r.path.startsWith("/mcstatus/")).length;
  const before = count();
  assertEq(await page.locator(".online-chip").count(), 1, "one chip");
  assertEq(await text(page, ".online-chip"), "<img src=x onerror=alert(1)>", "player name as text");
  assertEq(await page.locator(".online-chip").getAttribute("href"), `https://namemc.com/profile/${STEVE.uuid}`, "profile link");
  assertEq(await page.locator(".online-chip").getAttribute("rel"), "noreferrer noopener", "no referrer");
  assert((await page.locator(".online-chip img").getAttribute("src")).endsWith(`/heads/avatar/${STEVE.uuid}/40`), "avatar");
  assert(await page.locator(".join-picker-btn").isDisabled(), "one instance: picker disabled");
  assertEq(await page.locator(".join-picker-caret").count(), 0, "one instance: no caret");

  st.status = { status: 500, statusText: "Internal Server Error", body: "" };
  await s.context.clock.fastForward(29_000);
  assertEq(count(), before, "no poll before 30 s");
  await s.context.clock.fastForward(1_000);
  await until(async () => (await page.locator(".error-box").count()) === 1, "error box after a failed poll");
  assertEq(await text(page, ".error-box"), ERR + "Internal Server Error", "failure text");
  assertEq(await text(page, ".status-pill"), "● ONLINE", "last good status kept");
  assertEq(await page.locator(".online-chip").count(), 1, "player card kept");

  st.status = { status: 200, body: { online: false } };
  await s.context.clock.fastForward(30_000);
  await until(async () => (await page.locator(".error-box").count()) === 0, "error box gone after a success");
  assertEq(await text(page, ".status-pill"), "● OFFLINE", "new status");
  await done(s);
}

export async function serverJoin(env) {
  const st = env.outside.state;
  const icon = `data:image/png;base64,${makePng(8, 8, () => [47, 209, 123, 255]).toString("base64")}`;
  st.status = {
    status: 200,
    body: {
      online: true,
      host: HOST,
      port: 25570,
      icon,
      motd: { clean: "Zarvi Survival" },
      version: { name_clean: "1.20.1" },
      players: { online: 2, max: 100, list: [{ uuid: STEVE.uuid, name_clean: "Steve_Zarvi" }, { uuid: ALEX.uuid, name_clean: "AlexBuilds" }] },
    },
  };
  const a = instance("Survival", { last_played: minutesAgo(5) });
  const b = instance("Creative", { loader: "vanilla", version_id: "1.21.1" });
  const s = await env.open({ ...signedIn(), instances: [a, b] }, undefined, { clock: true });
  const { page } = s;
  await s.nav("Server");
  await page.locator(".status-pill.online").waitFor();
  assertEq(await page.locator("img.server-banner-icon").getAttribute("src"), icon, "icon from the answer");
  assertEq(await page.locator(".server-meta-item").allInnerTexts(), ["MC 1.20.1", "2 / 100 Spieler"], "meta row");
  assertEq(await text(page, ".card h2"), "Online Spieler (2)", "list heading");
  await screenshot(page, "community-server");

  // The picker lists every instance and switches the selection.
  await page.locator(".join-picker-btn").click();
  assertEq(await page.locator(".join-picker-item-name").allInnerTexts(), ["Survival", "Creative"], "menu in store order");
  assertEq(await page.locator(".join-picker-item.active .join-picker-item-name").innerText(), "Survival", "active item");
  assertEq(await page.locator(".join-picker-item .hint").allInnerTexts(), ["fabric · 1.20.1", "vanilla · 1.21.1"], "item hints");
  await page.locator(".join-picker-item", { hasText: "Creative" }).click();
  assertEq(await page.locator(".join-picker-menu").count(), 0, "menu closed");
  assertEq(await text(page, ".join-picker-name"), "Creative", "selected");

  await page.locator(".join-btn").click();
  await until(async () => (await text(page, ".join-btn")) === "✓ Gestartet", "launched");
  const calls = await s.calls("launch_instance");
  assertEq(calls.map((c) => c.args), [{ instanceId: b.id, server: { host: HOST, port: 25570 } }], "launch arguments");
  await s.context.clock.fastForward(4_000);
  await until(async () => (await text(page, ".join-btn")) === "🚀 Direkt beitreten", "idle after 4 s");

  // A failed launch shows the back end's text beneath the button, and the button works again.
  await s.fake(() => {
    window.__fake.state.accounts = [];
    window.__fake.state.active_uuid = null;
  });
  await page.locator(".join-btn").click();
  await until(async () => (await page.locator(".join-error").count()) === 1, "join error");
  assertEq(await text(page, ".join-error"), "no account selected", "join error text");
  assert(!(await page.locator(".join-btn").isDisabled()), "join usable again");

  await page.locator(".copy-ip").click();
  await until(async () => (await text(page, ".copy-indicator")) === "✓ KOPIERT", "copied");
  assertEq(await page.evaluate(() => navigator.clipboard.readText()), HOST, "clipboard");
  await s.context.clock.fastForward(1_500);
  await until(async () => (await text(page, ".copy-indicator")) === "KOPIEREN", "copy mark reset");

  await page.locator(".server-page .page-header .btn").click();
  await until(async () => (await s.fake(() => window.__fake.opened)).length === 1, "website opened");
  await done(s);
}

export async function serverNoInstances(env) {
  env.outside.state.status = { status: 200, body: { online: true } };
  const s = await env.open(signedIn());
  await s.nav("Server");
  const hint = await text(s.page, ".server-banner-join .hint");
  assertEq(hint, "Kein Modpack vorhanden.\nErstell erst eins in der Bibliothek.", "no instances");
  assertEq(await s.page.locator(".join-btn").count(), 0, "no join button");
  await done(s);
}

const player = (name, rank, i) => ({ uuid: `00000000-0000-4000-8000-${String(i).padStart(12, "0")}`, username: name, rank });

export async function teamGroups(env) {
  const st = env.outside.state;
  st.ranks = {
    ranks: {},
    players: [
      player("zora", "guest", 1),
      player("Bea", "admin", 2),
      player("<b>Mo</b>", "wizard", 3),
      player("anna", "owner", 4),
      player("Carl", "vip", 5),
      player("Anna", "owner", 6),
      player("xeno", "dragon", 7),
      player("Ärmel", "vip", 8),
    ],
  };
  const s = await env.open(signedIn());
  const { page } = s;
  await s.nav("Team");
  await page.locator(".rank-group").first().waitFor();
  assertEq(await page.locator(".rank-pill").allInnerTexts(), ["OWNER", "VIP", "GUEST", "WIZARD", "DRAGON"], "group order");
  assertEq(await page.locator(".rank-count").allInnerTexts(), ["3", "2", "1", "1", "1"], "group counts");
  const names = await page.locator(".rank-group").evaluateAll((groups) =>
    groups.map((g) => [...g.querySelectorAll(".player-chip-name")].map((n) => n.textContent)),
  );
  assertEq(names, [["anna", "Anna", "Bea"], ["Ärmel", "Carl"], ["zora"], ["<b>Mo</b>"], ["xeno"]], "members sorted");
  assertEq(await text(page, ".team-page .page-header .hint"), "Spieler mit Rang auf dem Zarvi-Server · 8 Mitglieder", "count");
  const first = page.locator(".rank-group").first();
  assertEq(await first.locator(".rank-pill").evaluate((el) => el.style.background), "linear-gradient(135deg, rgb(255, 93, 143), rgb(255, 122, 163))", "owner gradient");
  assertEq(await first.locator(".player-chip").first().evaluate((el) => el.style.getPropertyValue("--chip-accent")), "#ff5d8f", "chip accent");
  const chip = page.locator(".player-chip").first();
  assertEq(await chip.getAttribute("href"), `https://namemc.com/profile/${player("", "", 4).uuid}`, "profile link");
  assert((await chip.locator("img").getAttribute("src")).endsWith(`/heads/avatar/${player("", "", 4).uuid}/48`), "avatar 48");
  assertEq(await chip.locator("img").getAttribute("loading"), "lazy", "lazy avatar");
  assertEq(await page.locator(".rank-group").nth(3).locator(".rank-pill").evaluate((el) => el.style.background), "linear-gradient(135deg, rgb(86, 93, 114), rgb(138, 144, 164))", "grey fallback");
  await screenshot(page, "community-team");
  await done(s);
}

export async function teamOddDocuments(env) {
  const st = env.outside.state;
  const s = await env.open(signedIn());
  const { page } = s;
  const show = async () => {
    await s.nav("Home");
    await s.nav("Team");
    await page.locator(".team-page").waitFor();
    await until(async () => (await page.getByText("Lade Team-Liste...").count()) === 0, "loaded");
  };
  st.ranks = { ranks: {} };
  await show();
  assertEq(await text(page, ".team-page .hint"), "Spieler mit Rang auf dem Zarvi-Server · 0 Mitglieder", "no players");
  assertEq(await page.locator(".rank-group").count(), 0, "no groups");
  st.ranks = { players: [{ uuid: 5, rank: ["x"] }, null, { username: "solo" }] };
  await show();
  assertEq(await page.locator(".player-chip-name").allInnerTexts(), ["", "solo"], "odd entries kept up");
  st.ranks = "not json";
  await show();
  assert((await text(page, ".error-box")).startsWith("Konnte ranks.json nicht laden: SyntaxError"), "not JSON");
  st.ranksStatus = 500;
  await show();
  assertEq(await text(page, ".error-box"), "Konnte ranks.json nicht laden: Internal Server Error", "error status");
  delete st.ranksStatus;
  st.ranks = { players: Array.from({ length: 10000 }, (_, i) => player(`p${i}`, i % 3 ? "vip" : "mod", i)) };
  await show();
  await until(async () => (await page.locator(".player-chip").count()) === 10000, "10,000 chips");
  assertEq(await page.locator(".rank-count").allInnerTexts(), ["3334", "6666"], "big groups");
  await done(s);
}

const SKIN64 = makePng(64, 64, (x, y) => [x * 4, y * 4, 128, 255]);

async function pick(page, file) {
  await page.locator(".skin-page input[type=file]").setInputFiles(file);
}

export async function skinChecks(env) {
  const s = await env.open({ ...signedIn(), skins: { [STEVE.uuid]: { url: "https://textures.example/a", variant: "slim" } } });
  const { page } = s;
  await s.nav("Skin");
  await until(async () => (await text(page, ".variant-pill")) === "Slim (Alex)", "slim pill");
  assertEq(await text(page, ".variant-btn.active strong"), "Slim", "slim preselected");
  assertEq((await s.calls("skin_current")).map((c) => c.args), [{ uuid: STEVE.uuid }], "skin_current");
  assert(await page.getByRole("button", { name: "Skin hochladen" }).isDisabled(), "upload disabled without a file");
  assert((await page.locator(".skin-body").getAttribute("src")).endsWith(`/heads/body/${STEVE.uuid}/300`), "body render");

  const alert = () => text(page, ".alert.error");
  const cases = [
    [{ name: "skin.txt", mimeType: "text/plain", buffer: Buffer.from("hi") }, "Bitte eine .png Datei wählen."],
    [{ name: "photo.png", mimeType: "image/png", buffer: Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 74, 70, 73, 70, 0]) }, "Konnte das PNG nicht laden."],
    [{ name: "empty.png", mimeType: "image/png", buffer: Buffer.alloc(0) }, "Konnte das PNG nicht laden."],
    [{ name: "wide.png", mimeType: "image/png", buffer: makePng(64, 48, () => [1, 2, 3, 255]) }, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 64×48."],
    [{ name: "big.png", mimeType: "image/png", buffer: makePng(128, 128, () => [1, 2, 3, 255]) }, "Skin muss 64×64 (oder 64×32) sein, dein PNG ist 128×128."],
    [{ name: "huge.png", mimeType: "image/png", buffer: Buffer.alloc(20 * 1024 * 1024, 7) }, "Konnte das PNG nicht laden."],
  ];
  for (const [file, want] of cases) {
    await pick(page, file);
    await until(async () => (await page.locator(".alert.error").count()) === 1 && (await alert()) === want, `${file.name}: ${want}`);
    assertEq((await s.calls("skin_upload")).length, 0, "nothing sent");
    // A good file clears the error before the next case.
    await pick(page, { name: "ok.png", mimeType: "image/png", buffer: SKIN64 });
    await until(async () => (await page.locator(".alert").count()) === 0, "error cleared by a good file");
  }

  // A valid file, picked twice in a row, passes both times; a 64 x 32 passes too.
  await pick(page, { name: "old.png", mimeType: "image/png", buffer: makePng(64, 32, () => [9, 9, 9, 255]) });
  await page.locator(".skin-drop.has-file").waitFor();
  await pick(page, { name: "steve.png", mimeType: "image/png", buffer: SKIN64 });
  await until(async () => (await text(page, ".skin-file-name")) === "steve.png", "file name");
  await pick(page, { name: "steve.png", mimeType: "image/png", buffer: SKIN64 });
  assertEq(await page.locator(".alert").count(), 0, "no alert after a good file");
  await page.locator(".variant-btn", { hasText: "Classic" }).click();
  await page.getByRole("button", { name: "Skin hochladen" }).click();
  await page.locator(".alert.ok").waitFor();
  assertEq(await text(page, ".alert.ok"), "Skin hochgeladen! Bis Mojang ihn überall ausspielt kann es 1-2 Min dauern.", "upload success");
  const up = await s.calls("skin_upload");
  assertEq(up.map((c) => [c.args.uuid, c.args.variant, c.args.pngBase64]), [[STEVE.uuid, "classic", SKIN64.toString("base64")]], "upload arguments");
  await until(async () => (await s.calls("skin_current")).length === 2, "refresh after upload");
  await until(async () => (await text(page, ".variant-pill")) === "Classic (Steve)", "pill after upload");
  assert(await page.getByRole("button", { name: "Skin hochladen" }).isDisabled(), "upload disabled after success");
  assertEq(await page.locator(".skin-drop.has-file").count(), 0, "file cleared");

  // A drop checks the first file.
  await page.locator(".skin-drop").evaluate((el, b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([bytes], "dropped.png", { type: "image/png" }));
    dt.items.add(new File(["x"], "second.txt", { type: "text/plain" }));
    el.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, SKIN64.toString("base64"));
  await until(async () => (await page.locator(".skin-file-name").count()) === 1 && (await text(page, ".skin-file-name")) === "dropped.png", "dropped file");
  await screenshot(page, "community-skin");

  // A failed upload shows the back end's text.
  await s.fake(() => (window.__fake.community.skinErrors.skin_upload = "Skin-Upload fehlgeschlagen (400 Bad Request): bad"));
  await page.getByRole("button", { name: "Skin hochladen" }).click();
  await until(async () => (await page.locator(".alert.error").count()) === 1, "upload error");
  assertEq(await alert(), "Skin-Upload fehlgeschlagen (400 Bad Request): bad", "upload error text");
  assertEq(await page.locator(".alert.ok").count(), 0, "no success");

  // Reset: "no" sends nothing and keeps the texts; "yes" resets and refreshes.
  page.once("dialog", (d) => d.dismiss());
  await page.getByRole("button", { name: "Auf Default zurücksetzen" }).click();
  assertEq((await s.calls("skin_reset")).length, 0, "no reset on no");
  assertEq(await alert(), "Skin-Upload fehlgeschlagen (400 Bad Request): bad", "texts kept");
  page.once("dialog", (d) => {
    assertEq(d.message(), "Skin wirklich auf Default (Steve) zurücksetzen?", "question");
    d.accept();
  });
  await page.getByRole("button", { name: "Auf Default zurücksetzen" }).click();
  await page.locator(".alert.ok").waitFor();
  assertEq(await text(page, ".alert.ok"), "Skin auf Default zurückgesetzt.", "reset success");
  assertEq(await page.locator(".alert.error").count(), 0, "error cleared");
  assertEq((await s.calls("skin_reset")).map((c) => c.args), [{ uuid: STEVE.uuid }], "reset arguments");
  await done(s);
}

export async function skinAccounts(env) {
  const s0 = await env.open({});
  // The timers the page sets from here on, by their period.
  await s0.fake(() => {
    const set = window.setInterval.bind(window);
    window.__periods = [];
    window.setInterval = (fn, ms, ...rest) => (window.__periods.push(ms), set(fn, ms, ...rest));
  });
  await s0.nav("Skin");
  assertEq(await text(s0.page, ".empty-state"), "Du musst eingeloggt sein um deinen Skin zu ändern.", "signed out");
  assertEq((await s0.calls("skin_current")).length, 0, "nothing asked");
  assertEq(await s0.fake(() => window.__periods), [], "no preview, so no tick");
  await done(s0);

  // Steve's answer comes late, after Alex became active: it is dropped.
  const s = await env.open({
    ...signedIn(),
    skins: { [STEVE.uuid]: { url: "https://textures.example/s", variant: "slim" }, [ALEX.uuid]: null },
    skinDelays: { [STEVE.uuid]: 300 },
  });
  const { page } = s;
  await s.nav("Skin");
  await until(async () => (await s.calls("skin_current")).length === 1, "first question");
  await s.fake((a) => window.__fake.signIn(a), ALEX);
  await until(async () => (await text(page, ".skin-meta .username")) === ALEX.username, "Alex shown");
  await until(() => s.fake(() => window.__fake.community.skinAnswers === 2), "both answers in");
  assertEq(await text(page, ".variant-pill"), "Classic (Steve)", "late slim answer dropped");
  assertEq(await text(page, ".variant-btn.active strong"), "Classic", "selection untouched");
  await done(s);
}

const OFFER = {
  current_version: "0.9.6",
  latest_version: "0.9.7",
  download_url: "https://dl.zarvi.example/zarvi-launcher",
  notes: "Neue Seiten",
  update_available: true,
};

export async function updateNotice(env) {
  const off = await env.open({ updateError: "http: error sending request" });
  await until(async () => (await off.calls("check_update")).length === 1, "first check");
  await off.page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  assertEq(await off.page.locator(".update-pill").count(), 0, "no pill without network");
  await done(off);

  const s = await env.open({ update: OFFER, applyHold: true, applyError: "update: the download is not a Linux executable" }, undefined, { clock: true });
  const { page } = s;
  const pill = page.locator(".update-pill");
  await pill.waitFor();
  assertEq(await pill.innerText(), "↓\nUpdate 0.9.7", "offer");
  assertEq(await pill.getAttribute("title"), "Neue Seiten", "notes as tooltip");
  // Over the window's top right corner, not inside the sidebar.
  await pill.evaluate((el) => Promise.all(el.getAnimations().filter((a) => a.effect.getComputedTiming().endTime !== Infinity).map((a) => a.finished)));
  const box = await pill.boundingBox();
  assertEq([Math.round(box.y), Math.round(box.x + box.width)], [16, 1200 - 22], "pill position");
  await screenshot(page, "community-update-offer");
  await pill.click();
  await until(async () => (await text(page, ".update-pill.downloading")) === "Lädt ...", "download without a length");
  assertEq((await s.calls("apply_update")).map((c) => c.args), [{ url: OFFER.download_url }], "apply arguments");
  await s.fake(() => window.__fake.emit("update:progress", ["download", 1, 3]));
  await until(async () => (await text(page, ".update-pill")) === "Lädt 33%", "33 %");
  await s.fake(() => window.__fake.emit("update:progress", ["download", 1, 200]));
  await until(async () => (await text(page, ".update-pill")) === "Lädt 1%", "1 %");
  // A check during the download does not offer the update again.
  await s.context.clock.fastForward(1_800_000);
  await until(async () => (await s.calls("check_update")).length === 2, "second check");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  assertEq(await text(page, ".update-pill"), "Lädt 1%", "still downloading");
  assertEq((await s.calls("apply_update")).length, 1, "one apply");

  await s.fake(() => window.__fake.releaseApply());
  await until(async () => (await page.locator(".update-pill.error").count()) === 1, "error pill");
  assertEq(await text(page, ".update-pill.error"), "⚠ Update fehlgeschlagen", "error text");
  await page.locator(".update-pill.error").click();
  assertEq(await page.locator(".update-pill").count(), 0, "hidden after the error click");
  await s.context.clock.fastForward(1_800_000);
  await until(async () => (await page.locator(".update-pill").count()) === 1, "offered again by the next check");
  assertEq(await text(page, ".update-pill"), "↓\nUpdate 0.9.7", "offer again");
  await done(s);
}

// The preview bobs by sin(tick / 18) × 3 px, a tick every 60 ms, and holds still while nobody
// watches (the window unfocused) and while the window rests.
export async function skinBobbing(env) {
  const s = await env.open(signedIn(), undefined, { clock: true });
  const { page } = s;
  // The page's time moves only when the journey says so.
  await s.context.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);
  await s.nav("Skin");
  const wrap = page.locator(".skin-preview-wrap");
  await wrap.waitFor();
  const y = async () => Number((await wrap.evaluate((el) => el.style.transform)).match(/translateY\((.*)px\)/)[1]);
  assertEq(await y(), 0, "tick 0");
  await s.context.clock.runFor(60 * 27);
  const near = async (ticks) => Math.abs((await y()) - Math.sin(ticks / 18) * 3) < 1e-4;
  await until(() => near(27), "27 ticks: near the top of the swing");
  await page.evaluate(async () => {
    window.dispatchEvent(new Event("blur"));
    await Promise.resolve();
  });
  const still = await y();
  await s.context.clock.runFor(60 * 40);
  assertEq(await y(), still, "no ticks while unfocused");
  await page.evaluate(async () => {
    window.dispatchEvent(new Event("focus"));
    await Promise.resolve();
  });
  await s.context.clock.runFor(60 * 10);
  await until(() => near(37), "ticks again after focus");
  // Without input for 30 s the window rests, and the preview with it; the next input wakes it.
  await s.context.clock.runFor(30_000);
  const resting = await y();
  await s.context.clock.runFor(60 * 40);
  assertEq(await y(), resting, "no ticks while the window rests");
  await page.mouse.move(300, 300);
  await s.context.clock.runFor(60 * 10);
  await until(async () => (await y()) !== resting, "ticks again after input");
  await done(s);
}
