import { defineConfig } from "vitest/config";

export default defineConfig({
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**", "tools/**"],
    environment: "node",
    // Writing a PDF with embedded fonts or starting the HTML validator takes
    // seconds when the machine is busy with other builds.
    testTimeout: 20_000,
  },
});
