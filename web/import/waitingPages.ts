// The import's pages kept in the autosave while "Create documents" turns them
// into documents: stored before the creation starts and deleted in the same
// transaction that stores the documents, so after a crash either every document
// exists and the pages are gone, or none does and the pages wait in the import
// again. Read back, the record is outside input.
import { bookStore, readBlobBytes } from "../book";
import type { Announce, HostAdapter } from "../host";
import { formatMessage } from "../i18n";
import type { TaskRect } from "./geometry";
import type { EncodedImage } from "./images";
import { dialogTitle } from "./importFiles";
import { importSession, MAX_IMPORT_PAGES, type ImportPage, type ImportTask } from "./session";

const RECORD_VERSION = 1;

interface StoredTask {
  name: string;
  rect: TaskRect;
  archetypeId?: string;
}

interface StoredPage {
  name: string;
  image: Blob;
  mime: EncodedImage["mime"];
  width: number;
  height: number;
  tasks: StoredTask[];
}

interface WaitingPagesRecord {
  version: number;
  pages: StoredPage[];
}

/** Whether a record of waiting pages may be in the autosave, so closing the import deletes it. */
let kept = false;

function waitingPagesRecord(pages: readonly ImportPage[]): WaitingPagesRecord {
  return {
    version: RECORD_VERSION,
    pages: pages.map((page) => ({
      name: page.name,
      image: new Blob([page.image.bytes as Uint8Array<ArrayBuffer>], { type: page.image.mime }),
      mime: page.image.mime,
      width: page.image.width,
      height: page.image.height,
      tasks: page.tasks.map((task) => ({
        name: task.name,
        rect: [...task.rect] as TaskRect,
        ...(task.archetypeId ? { archetypeId: task.archetypeId } : {}),
      })),
    })),
  };
}

/** Stores the pages for the creation; false when they could not be stored (the creation goes on without). */
export async function keepPagesWaiting(pages: readonly ImportPage[]): Promise<boolean> {
  kept = true;
  try {
    await bookStore.autosave.saveWaitingPages(waitingPagesRecord(pages));
    return true;
  } catch (failure) {
    console.error("[import] the pages could not be kept in the autosave:", failure);
    return false;
  }
}

/** Deletes the kept pages: the import was closed without creating their documents. */
export async function forgetWaitingPages(): Promise<void> {
  if (!kept) return;
  kept = false;
  try {
    await bookStore.autosave.saveWaitingPages(null);
  } catch (failure) {
    console.error("[import] the kept pages could not be deleted:", failure);
  }
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const isSize = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value > 0;

function taskOf(value: unknown): Omit<ImportTask, "id"> | null {
  if (!isRecord(value) || typeof value.name !== "string" || !Array.isArray(value.rect) || value.rect.length !== 4) return null;
  if (!value.rect.every((n) => typeof n === "number" && Number.isFinite(n))) return null;
  const task: Omit<ImportTask, "id"> = { name: value.name, rect: [...value.rect] as TaskRect };
  if (typeof value.archetypeId === "string" && value.archetypeId !== "") task.archetypeId = value.archetypeId;
  return task;
}

function pageOf(value: unknown): (StoredPage & { tasks: Omit<ImportTask, "id">[] }) | null {
  if (!isRecord(value) || typeof value.name !== "string" || !(value.image instanceof Blob)) return null;
  if ((value.mime !== "image/png" && value.mime !== "image/jpeg") || !isSize(value.width) || !isSize(value.height)) return null;
  const tasks = Array.isArray(value.tasks) ? value.tasks.map(taskOf).filter((t) => t !== null) : [];
  return { name: value.name, image: value.image, mime: value.mime, width: value.width, height: value.height, tasks };
}

/**
 * Brings back pages a crash left waiting, into the import dialog, and says so.
 * Answers how many came back; a page that cannot be read is skipped.
 */
export async function restoreWaitingPages(host: HostAdapter, announce: Announce): Promise<number> {
  let record: unknown;
  try {
    record = await bookStore.autosave.loadWaitingPages();
  } catch (failure) {
    console.error("[import] the kept pages could not be read:", failure);
    return 0;
  }
  if (record === null || record === undefined) return 0;
  kept = true;
  const stored = isRecord(record) && Array.isArray(record.pages) ? record.pages.slice(0, MAX_IMPORT_PAGES) : [];
  let count = 0;
  for (const value of stored) {
    const page = pageOf(value);
    if (!page) continue;
    try {
      const bytes = await readBlobBytes(page.image);
      await importSession.addEncodedPage(page.name, { bytes, mime: page.mime, width: page.width, height: page.height }, page.tasks);
      count++;
    } catch (failure) {
      console.error(`[import] the kept page ${page.name} could not be read:`, failure);
    }
  }
  if (count === 0) {
    await forgetWaitingPages();
    return 0;
  }
  const message = formatMessage(
    "import.pagesBack",
    "Creating documents did not finish, so no documents were created. {count, plural, one {# page is} other {# pages are}} waiting in the import again.",
    { count },
  );
  // Spoken before the dialog makes the rest of the window inert.
  announce(message);
  importSession.show();
  await host.dialogs.alert(message, dialogTitle());
  return count;
}
