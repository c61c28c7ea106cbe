// Whole-file reads and writes, inside the file scope: the app's temporary folder
// and the paths picked in the dialogs.
import { invoke } from "./core";

/** Reads a regular file of at most `maxBytes` (else the host's own limit). */
export function readFile(path: string, maxBytes?: number): Promise<Uint8Array> {
  return invoke<Uint8Array>("plugin:fs|read_file", maxBytes === undefined ? { path } : { path, maxBytes }, { bytesAnswer: true });
}

/** Creates or replaces the file. */
export async function writeFile(path: string, data: Uint8Array | ArrayBuffer): Promise<void> {
  await invoke("plugin:fs|write_file", { path, data });
}
