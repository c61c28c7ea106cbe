// Every symbol the interface can show (icons, palette glyphs, control chips)
// must have a glyph in a font the system has, or the window shows a box.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const web = resolve(__dirname, "..");
const SKIPPED_DIRS = new Set(["node_modules", "dist", "tools"]);
// Tests, benchmarks and their fixtures never reach the window.
const NOT_SHOWN = /\.(test|bench)\.tsx?$|(^|[/.])testing\.tsx?$/;
const SYMBOL = /[\p{So}\p{Sm}\p{Emoji_Presentation}]/u;

function sources(dir: string, out: string[] = []): string[] {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (!SKIPPED_DIRS.has(entry.name)) sources(path, out);
    } else if (/\.tsx?$/.test(entry.name) && !NOT_SHOWN.test(path)) out.push(path);
  }
  return out;
}

/** The code points that some installed font covers, as ranges. */
function installedCoverage(): [number, number][] {
  const ranges: [number, number][] = [];
  for (const line of execFileSync("fc-list", ["--format", "%{charset}\n"], { encoding: "utf8" }).split("\n")) {
    for (const range of line.trim().split(/\s+/).filter(Boolean)) {
      const [from, to = from] = range.split("-");
      ranges.push([parseInt(from!, 16), parseInt(to, 16)]);
    }
  }
  return ranges;
}

describe("glyphs of the interface", () => {
  it("every symbol in the front-end's sources is covered by an installed font", () => {
    const coverage = installedCoverage();
    const covered = (cp: number) => coverage.some(([from, to]) => cp >= from && cp <= to);
    const missing = new Map<string, Set<string>>();
    let symbols = 0;
    for (const file of sources(web)) {
      for (const ch of new Set(readFileSync(file, "utf8"))) {
        if (!SYMBOL.test(ch)) continue;
        symbols++;
        if (!covered(ch.codePointAt(0)!)) missing.set(ch, (missing.get(ch) ?? new Set()).add(relative(web, file)));
      }
    }
    // The scan itself must find the icons, or it proves nothing.
    expect(symbols).toBeGreaterThan(50);
    const report = [...missing].map(([ch, files]) => `${ch} U+${ch.codePointAt(0)!.toString(16).toUpperCase()} in ${[...files].join(", ")}`);
    expect(report).toEqual([]);
  });
});
