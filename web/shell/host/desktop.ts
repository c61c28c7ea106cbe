// The desktop's host object: files, clipboard and message boxes over the
// framework's command sets, fonts from the application's own assets.
import { loadFramework } from "./framework";
import type { FileFilter, HostAdapter, HostClipboard, HostDialogs, HostFileSystem, OpenedFile } from "./types";

function dialogFilters(filters: FileFilter[]) {
  return filters.map((f) => ({ name: f.name, extensions: [...f.extensions] }));
}

async function call<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const framework = await loadFramework();
  return framework.invoke<T>(cmd, args);
}

function toBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value)) return Uint8Array.from(value as number[]);
  throw new Error("The file could not be read");
}

const readFile = async (path: string) => toBytes(await call<unknown>("plugin:fs|read_file", { path }));

export const desktopFileSystem: HostFileSystem = {
  canWritePaths: true,

  async openFile(filters) {
    const chosen = await call<unknown>("plugin:dialog|open", { filters: dialogFilters(filters), multiple: false, directory: false });
    if (typeof chosen !== "string") return null;
    return { path: chosen, data: await readFile(chosen) };
  },

  async openFiles(filters) {
    const chosen = await call<unknown>("plugin:dialog|open", { filters: dialogFilters(filters), multiple: true, directory: false });
    if (!Array.isArray(chosen)) return [];
    const files: OpenedFile[] = [];
    for (const path of chosen) {
      if (typeof path !== "string") continue;
      files.push({ path, data: await readFile(path) });
    }
    return files;
  },

  async saveFile(bytes, defaultName, filters) {
    const chosen = await call<unknown>("plugin:dialog|save", { defaultPath: defaultName, filters: dialogFilters(filters) });
    if (typeof chosen !== "string" || chosen === "") return null;
    await call("plugin:fs|write_file", { path: chosen, data: bytes });
    return chosen;
  },

  readFile,

  async writeFile(path, bytes) {
    await call("plugin:fs|write_file", { path, data: bytes });
  },
};

export const desktopClipboard: HostClipboard = {
  async writeText(text) {
    await call("plugin:clipboard-manager|write_text", { text });
  },
  async readText() {
    const text = await call<unknown>("plugin:clipboard-manager|read_text");
    return typeof text === "string" ? text : "";
  },
};

export const desktopDialogs: HostDialogs = {
  async confirm(message, title) {
    const answer = await call<unknown>("plugin:dialog|message", { message, title, buttons: "OkCancel" });
    return answer === "Ok";
  },
  async alert(message, title) {
    await call("plugin:dialog|message", { message, title });
  },
};

/** A font from the application's assets. */
export async function loadFont(path: string): Promise<Uint8Array> {
  const response = await fetch(path);
  return new Uint8Array(await response.arrayBuffer());
}

export function createDesktopHost(): HostAdapter {
  return {
    fileSystem: desktopFileSystem,
    // The embosser printers, the scanner, the OCR engines and the assistant
    // join this object as their subsystems land.
    printers: [],
    clipboard: desktopClipboard,
    dialogs: desktopDialogs,
    loadFont,
  };
}

export const desktopHost: HostAdapter = createDesktopHost();
