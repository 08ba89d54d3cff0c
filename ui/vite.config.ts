/// <reference types="node" />
import { readFileSync } from "node:fs";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The launcher's version has one source: the project() line of the top CMakeLists.txt.
function launcherVersion(): string {
  const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const m = /project\(\s*\S+\s+VERSION\s+([0-9][0-9A-Za-z.+-]*)/.exec(cmake);
  if (!m) throw new Error("CMakeLists.txt names no project VERSION");
  return m[1];
}

// The launcher embeds dist/ as a fixed asset table: the HTML shell, the script of the shell and
// Home, one chunk per other page (fetched on its first visit) and one per piece that several of
// them share, one stylesheet and the icon.
export default defineConfig({
  plugins: [react()],
  define: { __ZARVI_VERSION__: JSON.stringify(launcherVersion()) },
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
  },
});
