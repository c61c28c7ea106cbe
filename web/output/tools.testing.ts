// Node-side helpers for tests that check exports with the system's tools.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const FONT_DIR = "/usr/share/fonts/truetype/noto/";

/** Serves "/font/X.ttf" from the system's Noto fonts. */
export async function nodeFontLoader(path: string): Promise<Uint8Array> {
  return new Uint8Array(readFileSync(FONT_DIR + path.replace(/^\/font\//, "")));
}

export function tempFile(name: string, bytes: Uint8Array | string): string {
  const dir = mkdtempSync(join(tmpdir(), "quillet-output-"));
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

/** Runs a tool; returns its output, or throws with its output when it fails. */
export function run(cmd: string, args: string[]): string {
  try {
    return execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (err) {
    const e = err as { stdout?: string; stderr?: string; message: string };
    throw new Error(`${cmd} failed: ${e.message}\n${e.stdout ?? ""}${e.stderr ?? ""}`);
  }
}
