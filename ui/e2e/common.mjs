// Shared pieces of the page journeys.
import { assertEq } from "./harness.mjs";

export const NAV = ["Home", "Modpacks", "Entdecken", "Server", "Accounts", "Team", "Skin", "Tuning", "Einstellungen"];

export async function done(s) {
  assertEq(s.errors, [], "page errors");
  await s.close();
}

export const text = (page, sel) => page.locator(sel).first().innerText();
