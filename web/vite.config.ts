import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const require = createRequire(import.meta.url);

/**
 * pdf.js's WebAssembly decoders (JPEG 2000, JBIG2, ICC colours), which pdf.js
 * fetches by their own names from one folder: the PDF reader's worker finds
 * them beside its script, in assets/pdfjs-wasm/.
 */
function pdfjsDecoders(): Plugin {
  return {
    name: "pdfjs-decoders",
    apply: "build",
    generateBundle() {
      for (const name of ["openjpeg.wasm", "jbig2.wasm", "qcms_bg.wasm"]) {
        this.emitFile({ type: "asset", fileName: `assets/pdfjs-wasm/${name}`, source: readFileSync(require.resolve(`pdfjs-dist/wasm/${name}`)) });
      }
    },
  };
}

export default defineConfig({
  base: "./",
  plugins: [pdfjsDecoders()],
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
