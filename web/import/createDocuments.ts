// "Create documents": every task becomes a document whose source image is its
// crop, every page without tasks one document with the whole page.
import { batch as signalBatch } from "@preact/signals";
import { bookStore } from "../book";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { encodeRegions } from "./encodePool";
import type { EncodedImage } from "./images";
import { importSession, type ImportPage } from "./session";

export interface ImportPlan {
  pages: number;
  documents: number;
}

export interface CreatedDocuments extends ImportPlan {
  firstDocId: string | null;
}

export function planImport(pages: readonly ImportPage[]): ImportPlan {
  return { pages: pages.length, documents: pages.reduce((sum, page) => sum + Math.max(1, page.tasks.length), 0) };
}

/**
 * Stopped part way: the documents made so far stay in the book and their tasks
 * and pages have left the session, so trying again makes only what is left.
 */
export class CreateDocumentsError extends Error {
  constructor(
    readonly created: CreatedDocuments,
    itemName: string,
    cause: unknown,
  ) {
    const detail = cause instanceof Error ? cause.message : String(cause);
    super(
      formatMessage(
        "import.createFailed",
        "Could not create the document “{name}”: {detail}. {count, plural, =0 {No document was created} one {# document was created} other {# documents were created}}; the pages and tasks left stay in the dialog.",
        { name: itemName, detail, count: created.documents },
      ),
    );
    this.name = "CreateDocumentsError";
  }
}

/**
 * Items whose images are encoded ahead of the documents, side by side. A page
 * goes to one encoder whole: at three tasks a page this is a page for each.
 */
const ENCODE_AHEAD = 18;

interface Item {
  page: ImportPage;
  name: string;
  archetypeId?: string;
  /** The task the item comes from; none for a whole page. */
  taskId?: string;
  /** The last item of its page. */
  last: boolean;
  /** Settles when the item's image is encoded or has failed. */
  ready?: Promise<void>;
  image?: EncodedImage;
  failure?: unknown;
}

function itemsOf(page: ImportPage): Item[] {
  if (page.tasks.length === 0) return [{ page, name: page.name, last: true }];
  return page.tasks.map((task, i, all) => ({
    page,
    name: task.name,
    archetypeId: task.archetypeId,
    taskId: task.id,
    last: i === all.length - 1,
  }));
}

/** Starts encoding the page's items: its task rectangles, or the whole page. */
function encodePage(page: ImportPage, items: Item[]): void {
  const encoded = encodeRegions(page.image, page.tasks.length > 0 ? page.tasks.map((task) => task.rect) : null);
  items.forEach((item, i) => {
    item.ready = encoded[i].then(
      (image) => void (item.image = image),
      (failure: unknown) => void (item.failure = failure ?? new Error("Could not encode image")),
    );
  });
}

/** Makes the documents at the end of the book and announces them; throws `CreateDocumentsError`. */
export async function createImportDocuments(announce: Announce): Promise<CreatedDocuments> {
  const pages = importSession.pages.peek();
  const created: CreatedDocuments = { pages: pages.length, documents: 0, firstDocId: null };
  importSession.setBusy(formatMessage("import.creating", "Creating documents…"));
  const byPage = pages.map(itemsOf);
  const items = byPage.flat();
  const written: Promise<void>[] = [];
  let started = 0;
  let firstUnstarted = 0;
  try {
    for (let next = 0; next < items.length; ) {
      // Whole pages are started, in order, while they lie within reach.
      while (started < pages.length && firstUnstarted < next + ENCODE_AHEAD) {
        encodePage(pages[started], byPage[started]);
        firstUnstarted += byPage[started++].length;
      }
      await items[next].ready;
      // This item and the ready ones after it become documents as one change.
      let end = next;
      while (end < items.length && items[end].image) end++;
      const batch = items.slice(next, end);
      const failed = end < items.length && end === next ? items[end] : null;
      if (failed) {
        console.error(`import: creating ${failed.name}`, failed.failure);
        throw new CreateDocumentsError({ ...created }, failed.name, failed.failure);
      }
      let ids: string[];
      try {
        const added = bookStore.addDocuments(
          batch.map(({ name, archetypeId, image }) => ({
            name,
            archetypeId,
            image: { bytes: image!.bytes, info: { mime: image!.mime, width: image!.width, height: image!.height, name } },
          })),
        );
        ids = added.ids;
        written.push(added.written);
      } catch (failure) {
        console.error(`import: creating ${batch[0].name}`, failure);
        throw new CreateDocumentsError({ ...created }, batch[0].name, failure);
      }
      created.documents += ids.length;
      created.firstDocId ??= ids[0] ?? null;
      // The session follows in one change too: the tasks made and the pages done leave it.
      signalBatch(() => {
        for (const item of batch) {
          item.image = undefined;
          if (item.taskId) importSession.removeTask(item.page.id, item.taskId);
          if (item.last) importSession.removePage(item.page.id);
        }
      });
      next = end;
    }
    // Done once the images are stored too.
    await Promise.all(written);
  } finally {
    importSession.setBusy(null);
    if (created.firstDocId) bookStore.setActiveDocument(created.firstDocId);
  }
  announce(
    formatMessage(
      "import.created",
      "Created {documents, plural, one {# document} other {# documents}} from {pages, plural, one {# page} other {# pages}}",
      { documents: created.documents, pages: created.pages },
    ),
  );
  return created;
}
