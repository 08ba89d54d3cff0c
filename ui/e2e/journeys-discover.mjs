// Page journeys: the Discover page, the project dialog and the installed mods panel.
import { instance } from "./fixtures.mjs";
import { assert, assertEq, screenshot, until } from "./harness.mjs";
import { done, text } from "./common.mjs";

const hit = (over) => ({
  project_id: "p1",
  slug: "sodium",
  title: "Sodium",
  description: "<b>fast</b>",
  icon_url: null,
  downloads: 999950,
  follows: 1500000,
  author: "jelly",
  ...over,
});

const searches = (env) => env.outside.state.requests.filter((r) => r.path === "/modrinth/v2/search");

export async function discoverSearch(env) {
  const out = env.outside.state;
  out.hits = [
    hit(),
    hit({ project_id: "p2", slug: "iris", title: "iris", icon_url: "http://127.0.0.1:1/icon.png" }),
    null,
    { project_id: "p3" },
  ];
  out.categories = [
    { name: "optimization", project_type: "mod", header: "categories" },
    { name: "fabric", project_type: "mod", header: "loaders" },
    { name: "realistic", project_type: "shader", header: "categories" },
  ];
  const s = await env.open({ instances: [instance("Vanilla Welt", { loader: "vanilla" })] });
  const { page } = s;
  await s.nav("Entdecken");
  await until(async () => (await page.locator(".mod-card").count()) === 2, "two cards (the broken hits left out)");
  assertEq(await page.locator(".mods-filters .select").inputValue(), "fabric", "a vanilla target keeps fabric");
  assertEq(await page.locator(".search-input.small").inputValue(), "1.20.1", "the target's game version");
  assertEq(await text(page, ".warning-box"),
           '⚠ Dein Modpack "Vanilla Welt" ist Vanilla — stell den Loader auf Fabric um damit Mods geladen werden.',
           "vanilla warning");
  assertEq(await page.locator(".mod-card").first().locator(".mod-card-stat").allInnerTexts(), ["⬇ 1000.0k", "★ 1.5M"], "counts");
  assertEq(await page.locator(".mod-card-desc").first().innerText(), "<b>fast</b>", "catalogue text stays text");
  // An icon that is not https or data is never loaded: the letter tile shows.
  assertEq(await page.locator(".mod-card img").count(), 0, "no http image");
  assertEq(await text(page, ".mod-card:nth-child(2) .mod-card-icon-fallback"), "I", "letter tile");
  assertEq(await page.locator(".chip").allTextContents(), ["optimization"], "mod chips");

  // Five characters typed quickly make one search with the final text.
  const before = searches(env).length;
  await page.locator(".mods-filters .search-input").first().pressSequentially("sodiu", { delay: 30 });
  await until(async () => searches(env).length > before, "the search");
  await until(async () => (await page.locator(".mod-card").count()) === 2 && !(await page.locator(".grid-hint").count()), "settled");
  const sent = searches(env).slice(before);
  assertEq(sent.length, 1, "one search");
  const q = new URLSearchParams(sent[0].search);
  assertEq(q.get("query"), "sodiu", "final text");
  assertEq(q.get("index"), "relevance", "relevance");
  assertEq(JSON.parse(q.get("facets")), [["project_type:mod"], ["categories:fabric"], ["versions:1.20.1"]], "facets");

  // A chip, then another tab: the selection is dropped.
  await page.locator(".chip", { hasText: "optimization" }).click();
  await until(async () => JSON.parse(new URLSearchParams(searches(env).at(-1).search).get("facets")).length === 4, "chip facet");
  await page.locator(".discover-tab", { hasText: "Shaders" }).click();
  await until(async () => (await page.locator(".chip").allTextContents()).join() === "realistic", "shader chips");
  await until(async () => {
    const f = JSON.parse(new URLSearchParams(searches(env).at(-1).search).get("facets"));
    return JSON.stringify(f) === JSON.stringify([["project_type:shader"], ["versions:1.20.1"]]);
  }, "shader search without loader or chip");

  // A search answer that is not JSON shows a message; the page stays.
  out.searchBroken = true;
  await page.locator(".mods-filters .search-input").first().fill("x");
  await until(async () => (await page.locator(".error-box").count()) === 1, "error box");
  assert((await text(page, ".error-box")).startsWith("SyntaxError") || (await text(page, ".error-box")).includes("JSON"),
         "the parser's error");
  assertEq(await page.locator(".mod-card").count(), 2, "previous hits stay");
  out.searchBroken = false;
  await screenshot(page, "20-discover");
  await done(s);
}

export async function discoverInstalls(env) {
  const out = env.outside.state;
  out.hits = [hit({ project_id: "pack1", slug: "packy", title: "Packy", icon_url: "https://cdn.example/p.png" })];
  const file = (name, primary) => ({ url: `https://cdn.example/${name}`, filename: name, primary, hashes: { sha1: "a".repeat(40) } });
  out.versions = {
    packy: [{ id: "pv1", project_id: "pack1", name: "Packy 1", version_number: "1.0", version_type: "release",
              loaders: ["fabric"], game_versions: ["1.20.1"], files: [file("packy.mrpack", false)], dependencies: [] }],
    sodium: [{ id: "sv1", project_id: "p1", name: "Sodium 1", version_number: "0.5", version_type: "beta",
               loaders: ["fabric"], game_versions: ["1.20.1"], files: [file("a.jar", false), file("sodium.jar", true)],
               dependencies: [{ project_id: "api", dependency_type: "required" }, { project_id: "x", dependency_type: "optional" }] }],
    api: [{ id: "av1", project_id: "api", name: "API 1", version_number: "9", version_type: "release",
            loaders: ["fabric"], game_versions: ["1.20.1"], files: [file("api.jar", true)], dependencies: [] }],
  };
  out.projects = [{ id: "p1", title: "Sodium", icon_url: null }];
  const fab = instance("Fabric Welt");
  const s = await env.open({ instances: [fab] });
  const { page } = s;
  await s.nav("Entdecken");

  // A modpack: no aside, installed as a new instance with the pack's SHA-1.
  await page.locator(".discover-tab", { hasText: "Modpacks" }).click();
  await until(async () => (await page.locator(".mod-card").count()) === 1, "pack card");
  assertEq(await page.locator(".discover-aside").count(), 0, "no aside on the modpack tab");
  await page.locator(".mod-card").click();
  await page.getByRole("button", { name: "Installieren" }).click();
  await page.getByRole("button", { name: "✓ Installiert" }).waitFor();
  assertEq((await s.calls("install_modpack"))[0].args, { args: {
    mrpack_url: "https://cdn.example/packy.mrpack", project_id: "pack1", version_id: "pv1", version_number: "1.0",
    name: "Packy", icon_url: "https://cdn.example/p.png", sha1: "a".repeat(40) } }, "modpack arguments");
  await page.getByRole("button", { name: "Schließen" }).click();

  // A mod with one required dependency: the chosen version first, then the dependency.
  out.hits = [hit()];
  await page.locator(".discover-tab", { hasText: "Mods" }).click();
  await until(async () => (await text(page, ".mod-card .mod-card-title")) === "Sodium", "mod card");
  await page.locator(".mod-card").click();
  await page.getByText("+ 1 Abhängigkeit werden mitinstalliert").waitFor();
  await page.getByRole("button", { name: "Installieren" }).click();
  await page.getByRole("button", { name: "✓ Installiert" }).waitFor();
  const installs = (await s.calls("install_mod")).map((c) => c.args.args);
  assertEq(installs.map((a) => a.filename), ["sodium.jar", "api.jar"], "install order and primary files");
  assertEq(installs[0].project_title, "Sodium", "title from the projects answer");
  assert(!("project_title" in installs[1]) && !("icon_url" in installs[0]), "missing project and null icon left out");
  await page.getByRole("button", { name: "Schließen" }).click();

  // The panel: an update offer when the catalogue's first version differs; the new file first.
  out.versions.sodium.unshift({ ...out.versions.sodium[0], id: "sv2", version_number: "0.6", files: [file("sodium-0.6.jar", true)] });
  out.versions.p1 = out.versions.sodium;  // the panel asks by project id
  await s.nav("Modpacks");
  await page.locator(".instance-row", { hasText: "Fabric Welt" }).click();
  await until(async () => (await page.locator(".installed-mod-row").count()) === 2, "installed rows");
  await page.getByRole("button", { name: "↑ 0.6" }).click();
  await until(async () => (await s.calls("remove_instance_mod")).length === 1, "old file removed");
  const order = (await page.evaluate(() => window.__fake.calls)).map((c) => c.name).filter((n) => n === "install_mod" || n === "remove_instance_mod");
  assertEq(order.slice(-2), ["install_mod", "remove_instance_mod"], "install first, then remove");
  assertEq((await s.calls("remove_instance_mod"))[0].args, { instanceId: fab.id, filename: "sodium.jar" }, "the old name");
  await screenshot(page, "21-installed-mods");
  await done(s);
}

// The busy mark is one value: a second install moves it, and the end of either clears it.
export async function installBusyMark(env) {
  const out = env.outside.state;
  out.hits = [hit()];
  const version = (id, number) => ({
    id, project_id: "p1", name: `Sodium ${number}`, version_number: number, version_type: "release",
    loaders: ["fabric"], game_versions: ["1.20.1"], dependencies: [],
    files: [{ url: `https://cdn.example/sodium-${number}.jar`, filename: `sodium-${number}.jar`, primary: true, hashes: { sha1: "b".repeat(40) } }],
  });
  out.versions = { sodium: [version("sv2", "0.6"), version("sv1", "0.5")] };
  out.projects = [{ id: "p1", title: "Sodium", icon_url: null }];
  const s = await env.open({ instances: [instance("Fabric Welt")], installHold: true });
  const { page } = s;
  await s.nav("Entdecken");
  await until(async () => (await page.locator(".mod-card").count()) === 1, "the card");
  await page.locator(".mod-card").click();
  const button = (i) => page.locator(".mod-version-row").nth(i).locator(".btn.primary");
  const labels = async () => [await button(0).innerText(), await button(1).innerText()];
  const held = (n) => until(async () => (await s.fake(() => window.__fake.heldInstalls())) === n, `${n} held installs`);

  await button(0).click();
  await held(1);
  assertEq(await labels(), ["Lädt...", "Installieren"], "the first install runs");
  await button(1).click();
  await held(2);
  assertEq(await labels(), ["Installieren", "Lädt..."], "the mark moved to the second");
  await s.fake(() => window.__fake.releaseInstall());
  await until(async () => (await button(0).innerText()) === "✓ Installiert", "the first install's end");
  assertEq(await labels(), ["✓ Installiert", "Installieren"], "its end cleared the mark");
  assert(await button(1).isEnabled(), "the second version's button is free again");
  await s.fake(() => window.__fake.releaseInstall());
  await until(async () => (await button(1).innerText()) === "✓ Installiert", "the second install's end");
  await done(s);
}
