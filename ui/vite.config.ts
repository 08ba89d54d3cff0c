import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The launcher embeds dist/ as a fixed asset table: one HTML shell, one script, one stylesheet
// and the icon. Everything is kept in a single chunk and a single CSS file.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: { codeSplitting: false },
    },
  },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
  },
});
