// The desktop's own services: files, clipboard and message boxes over the
// framework's command sets, fonts from the application's own assets.
import { formatMessage } from "../i18n";
import { withHostErrors } from "./errors";
import { loadFramework } from "./framework";
import type { FileFilter, HostClipboard, HostDialogs, HostFileSystem, OpenedFile } from "./types";

function dialogFilters(filters: FileFilter[]) {
  return filters.map((f) => ({ name: f.name, extensions: [...f.extensions] }));
}

// The native dialogs speak the interface's language, which need not be the
// system's: their titles and buttons come from the catalogue.
function openLabels() {
  const open = formatMessage("host.dialog.open", "Open");
  return { title: open, acceptLabel: open, cancelLabel: formatMessage("common.cancel", "Cancel") };
}

function saveLabels() {
  const save = formatMessage("common.save", "Save");
  return { title: save, acceptLabel: save, cancelLabel: formatMessage("common.cancel", "Cancel") };
}

// The file commands' failures read in the interface's language (the system's
// reason stays as it came).
async function readFile(path: string, maxBytes?: number): Promise<Uint8Array> {
  const { fs } = await loadFramework();
  return withHostErrors(() => fs.readFile(path, maxBytes));
}

async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  const { fs } = await loadFramework();
  await withHostErrors(() => fs.writeFile(path, bytes));
}

export const desktopFileSystem: HostFileSystem = {
  canWritePaths: true,

  async openFile(filters, maxBytes) {
    const { dialog } = await loadFramework();
    const chosen: unknown = await dialog.open({ ...openLabels(), filters: dialogFilters(filters), multiple: false });
    if (typeof chosen !== "string") return null;
    return { path: chosen, data: await readFile(chosen, maxBytes) };
  },

  async openFiles(filters) {
    const { dialog } = await loadFramework();
    const chosen: unknown = await dialog.open({ ...openLabels(), filters: dialogFilters(filters), multiple: true });
    if (!Array.isArray(chosen)) return [];
    const files: OpenedFile[] = [];
    for (const path of chosen) {
      if (typeof path !== "string") continue;
      files.push({ path, data: await readFile(path) });
    }
    return files;
  },

  async saveFile(bytes, defaultName, filters) {
    const { dialog } = await loadFramework();
    const chosen: unknown = await dialog.save({ ...saveLabels(), defaultPath: defaultName, filters: dialogFilters(filters) });
    if (typeof chosen !== "string" || chosen === "") return null;
    // The export benchmark times the write from here.
    performance.mark("quillet:save-chosen");
    await writeFile(chosen, bytes);
    return chosen;
  },

  readFile: (path) => readFile(path),
  writeFile,
};

export const desktopClipboard: HostClipboard = {
  async writeText(text) {
    const { clipboard } = await loadFramework();
    await clipboard.writeText(text);
  },
  async readText() {
    const { clipboard } = await loadFramework();
    const text: unknown = await clipboard.readText();
    return typeof text === "string" ? text : "";
  },
};

export const desktopDialogs: HostDialogs = {
  async confirm(message, title, options) {
    const { dialog } = await loadFramework();
    const cancelDefault = options?.destructive === true ? { cancelDefault: true } : {};
    const labels = { okLabel: formatMessage("common.ok", "OK"), cancelLabel: formatMessage("common.cancel", "Cancel") };
    return (await dialog.message(message, { title, buttons: "OkCancel", ...labels, ...cancelDefault })) === "Ok";
  },
  async alert(message, title) {
    const { dialog } = await loadFramework();
    await dialog.message(message, { title, okLabel: formatMessage("common.ok", "OK") });
  },
};

/** A font from the application's assets. */
export async function loadFont(path: string): Promise<Uint8Array> {
  const response = await fetch(path);
  return new Uint8Array(await response.arrayBuffer());
}
