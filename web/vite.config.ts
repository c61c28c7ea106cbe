import { defineConfig } from "vitest/config";

export default defineConfig({
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
  },
  // The PDF worker loads the PDF layer on demand, which needs module chunks.
  worker: { format: "es" },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**", "tools/**"],
    environment: "node",
    // Node 20 lacks some of what the web view gives the app.
    setupFiles: ["./platform.testing.ts"],
    // Writing a PDF with embedded fonts or starting the HTML validator takes
    // seconds when the machine is busy with other builds.
    testTimeout: 20_000,
  },
});
