// Page journeys: the Settings page and the screenshots of every page.
import { STEVE, instance, minutesAgo, signedIn, versionList } from "./fixtures.mjs";
import { assertEq, screenshot, until } from "./harness.mjs";
import { NAV, done } from "./common.mjs";

export async function settings(env) {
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

export async function screenshots(env) {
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
