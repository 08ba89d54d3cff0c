// A small runner for the page journeys: a shared headless chromium, one fresh browser context
// per journey with the fake bridge injected before the page's script, and condition waits.
import { accessSync, constants, mkdirSync } from "node:fs";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";

const here = dirname(fileURLToPath(import.meta.url));
export const OUTPUT = join(here, "..", "test-output");
const FAKE_BRIDGE = join(here, "fake-bridge.ts");

let fakeBridgeScript = null;

/** The fake bridge as one plain script, bundled with the command contract it implements. */
function fakeBridge() {
  fakeBridgeScript ??= build({
    configFile: false,
    logLevel: "warn",
    build: {
      write: false,
      minify: false,
      lib: { entry: FAKE_BRIDGE, formats: ["iife"], name: "zarviFakeBridge", fileName: "fake-bridge" },
    },
  }).then((out) => (Array.isArray(out) ? out[0] : out).output[0].code);
  return fakeBridgeScript;
}

/** The chromium to drive: CHROMIUM_PATH when set, else the first chromium on PATH. */
function findChromium() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  return "/usr/bin/chromium";
}

export async function launchBrowser() {
  const root = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/** Waits until cond() is truthy (it may be async); fails with `what` after the deadline. */
export async function until(cond, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await cond();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

export function assertEq(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

export function assert(cond, what) {
  if (!cond) throw new Error(`assertion failed: ${what}`);
}

export class Env {
  constructor(browser, pageUrl, outside) {
    this.browser = browser;
    this.pageUrl = pageUrl;
    this.outside = outside;
  }

  /** Opens the page in a fresh context with the given fake back-end seed. */
  async open(seed = {}, viewport = { width: 1200, height: 760 }, { clock = false } = {}) {
    const context = await this.browser.newContext({ viewport });
    if (clock) await context.clock.install();
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: this.pageUrl });
    // Nothing may leave loopback.
    await context.route("**/*", (route) => {
      const host = new URL(route.request().url()).hostname;
      return host === "127.0.0.1" ? route.continue() : route.abort();
    });
    await context.addInitScript({
      content:
        `window.__FAKE_SEED__ = ${JSON.stringify(seed)};` +
        `window.__ZARVI_ENDPOINTS__ = ${JSON.stringify(this.outside.endpoints)};`,
    });
    await context.addInitScript({ content: await fakeBridge() });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(this.pageUrl);
    await page.locator(".sidebar").waitFor();
    return {
      page,
      errors,
      context,
      close: () => context.close(),
      calls: (name) => page.evaluate((n) => window.__fake.callsOf(n), name),
      fake: (fn, arg) => page.evaluate(fn, arg),
      nav: (label) => page.locator(".nav-btn", { hasText: label }).click(),
    };
  }
}

export async function screenshot(page, name) {
  const vp = page.viewportSize();
  const file = join(OUTPUT, "screenshots", `${vp.width}x${vp.height}`, `${name}.png`);
  mkdirSync(dirname(file), { recursive: true });
  await page.screenshot({ path: file, animations: "disabled" });
}

export async function runAll(journeys, env) {
  let passed = 0;
  const failed = [];
  for (const [name, fn] of journeys) {
    const started = Date.now();
    try {
      await fn(env);
      passed++;
      console.log(`  ✓ ${name} (${Date.now() - started} ms)`);
    } catch (err) {
      failed.push(name);
      console.log(`  ✗ ${name}\n      ${String(err?.stack ?? err).split("\n").join("\n      ")}`);
    }
  }
  const total = passed + failed.length;
  console.log(`\nPage journeys: ${passed} passed, ${failed.length} failed (${total} total)`);
  return failed.length === 0 && total > 0;
}
