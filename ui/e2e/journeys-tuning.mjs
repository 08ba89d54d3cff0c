// Page journeys: the Tuning page.
import { instance } from "./fixtures.mjs";
import { assertEq, until } from "./harness.mjs";
import { done } from "./common.mjs";

const CODE = "packs-open-1";
const pack = (filename, enabled = true) => ({ filename, enabled, size: 2048 });

/** Opens the page on the unlocked Tuning panel with two instances and their packs. */
async function openTuning(env, seed) {
  const a = instance("Alpha");
  const b = instance("Beta");
  const packs = { [a.id]: [pack("alpha-1.zip"), pack("alpha-2.zip")], [b.id]: [pack("beta-1.zip")] };
  const s = await env.open({ instances: [a, b], packs, tuningCode: CODE, ...seed(a, b) });
  const { page } = s;
  await s.nav("Tuning");
  await page.getByPlaceholder("Passwort").fill(CODE);
  await page.keyboard.press("Enter");
  await page.locator(".tuning-select").waitFor();
  const held = (inst, n) =>
    until(async () => (await s.fake((id) => window.__fake.heldPacks(id), inst.id)) === n, `${n} held listings of ${inst.name}`);
  return { s, page, a, b, held };
}

/** What the pack area shows: whether it reads "Lädt..." and the listed packs. */
async function packArea(page) {
  return {
    loading: (await page.locator(".tuning-msg", { hasText: "Lädt..." }).count()) > 0,
    packs: await page.locator(".pack-name").allInnerTexts(),
  };
}

// The page has drawn what the answers so far gave.
const drawn = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// Alpha's listing is held while Beta is picked; the two answers come in either order, and only
// Beta's is shown and ends "Lädt...".
export async function packListAfterPick(env) {
  for (const alphaFirst of [true, false]) {
    const { s, page, a, b, held } = await openTuning(env, (a, b) => ({ packsHold: [a.id, b.id] }));
    const order = alphaFirst ? "Alpha answers first" : "Beta answers first";
    await held(a, 1);
    assertEq(await packArea(page), { loading: true, packs: [] }, `${order}: Alpha's listing under way`);
    await page.locator(".tuning-select").selectOption(b.id);
    await held(b, 1);
    const [first, second] = alphaFirst ? [a, b] : [b, a];
    await s.fake((id) => window.__fake.releasePacks(id), first.id);
    await held(first, 0);
    await drawn(page);
    if (alphaFirst) assertEq(await packArea(page), { loading: true, packs: [] }, `${order}: Beta's listing still under way`);
    else assertEq(await packArea(page), { loading: false, packs: ["beta-1.zip"] }, `${order}: Beta's packs`);
    await s.fake((id) => window.__fake.releasePacks(id), second.id);
    await held(second, 0);
    await drawn(page);
    assertEq(await packArea(page), { loading: false, packs: ["beta-1.zip"] }, `${order}: Beta's packs stay`);
    await done(s);
  }
}

// The list read again after an action on Alpha lands after Beta was picked: Beta's packs stay,
// and a tick then switches Beta's pack.
export async function packListAfterAction(env) {
  const told = "2 Resource Pack(s) deaktiviert. Nochmal aktivieren über die Liste oder direkt in Minecraft.";
  const actions = [
    ["a switched pack", (page) => page.locator(".pack-row", { hasText: "alpha-1.zip" }).locator("input").click(), []],
    ["Alle deaktivieren", (page) => page.getByRole("button", { name: "Alle deaktivieren" }).click(), [told]],
  ];
  for (const [name, act, alertsAfter] of actions) {
    const { s, page, a, b, held } = await openTuning(env, () => ({}));
    const alerts = [];
    page.on("dialog", (d) => (d.type() === "alert" && alerts.push(d.message()), d.accept()));
    await until(async () => (await packArea(page)).packs.length === 2, `${name}: Alpha's packs`);
    await s.fake((id) => window.__fake.tuning.hold.push(id), a.id);
    await act(page);
    await held(a, 1);
    await page.locator(".tuning-select").selectOption(b.id);
    await until(async () => !(await packArea(page)).loading, `${name}: Beta's listing answered`);
    assertEq(await packArea(page), { loading: false, packs: ["beta-1.zip"] }, `${name}: Beta's packs`);
    await s.fake((id) => window.__fake.releasePacks(id), a.id);
    await held(a, 0);
    await drawn(page);
    assertEq(await packArea(page), { loading: false, packs: ["beta-1.zip"] }, `${name}: Beta's packs stay`);
    const sets = () => s.calls("tuning_set_resourcepack_enabled");
    const before = (await sets()).length;
    await page.locator(".pack-row", { hasText: "beta-1.zip" }).locator("input").click();
    await until(async () => (await page.locator(".pack-row.inactive").count()) === 1, `${name}: Beta's pack switched off`);
    assertEq(
      (await sets()).slice(before).map((c) => c.args),
      [{ instanceId: b.id, filename: "beta-1.zip", enabled: false }],
      `${name}: the tick switched Beta's pack`,
    );
    assertEq(alerts, alertsAfter, `${name}: what the page told`);
    await done(s);
  }
}
