// Page journeys against the built page, served on loopback with the fake bridge injected.
import { existsSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Env, OUTPUT, launchBrowser, runAll } from "./harness.mjs";
import { journeys } from "./journeys.mjs";
import { serveOutside, servePage } from "./servers.mjs";

const dist = resolve(dirname(fileURLToPath(import.meta.url)), "..", "dist");
if (!existsSync(join(dist, "index.html"))) {
  console.error("dist/index.html is missing: run `npm run build` first");
  process.exit(1);
}
rmSync(join(OUTPUT, "screenshots"), { recursive: true, force: true });

const only = process.argv[2];
const selected = only ? journeys.filter(([name]) => name.includes(only)) : journeys;
const pageServer = await servePage(dist);
const outside = await serveOutside();
const browser = await launchBrowser();
let ok = false;
try {
  console.log(`Page journeys (chromium ${browser.version()})`);
  ok = await runAll(selected, new Env(browser, pageServer.url, outside));
} finally {
  await browser.close();
  await pageServer.close();
  await outside.close();
}
process.exit(ok ? 0 : 1);
