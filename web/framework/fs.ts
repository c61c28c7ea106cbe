// Whole-file reads and writes, inside the file scope: the app's temporary folder
// and the paths picked in the dialogs.
import { invoke } from "./core";

export function readFile(path: string): Promise<Uint8Array> {
  return invoke<Uint8Array>("plugin:fs|read_file", { path }, { bytesAnswer: true });
}

/** Creates or replaces the file. */
export async function writeFile(path: string, data: Uint8Array | ArrayBuffer): Promise<void> {
  await invoke("plugin:fs|write_file", { path, data });
}
