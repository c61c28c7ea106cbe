// "Create documents": every task becomes a document whose source image is its
// crop, every page without tasks one document with the whole page.
import { batch as signalBatch } from "@preact/signals";
import { bookStore, type NewDocument } from "../book";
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

/**
 * Makes the documents at the end of the book and announces them; throws
 * `CreateDocumentsError`. `kept` settles once the pages are kept in the
 * autosave (`keepPagesWaiting`). The documents are put in place together at the
 * end and stored in one write that also deletes the kept pages, so a crash
 * leaves all of them or none, with the pages then waiting again. Each image is
 * held as a blob, and written, from when it is encoded.
 */
export async function createImportDocuments(announce: Announce, kept: Promise<unknown> = Promise.resolve()): Promise<CreatedDocuments> {
  const pages = importSession.pages.peek();
  const created: CreatedDocuments = { pages: pages.length, documents: 0, firstDocId: null };
  importSession.setBusy(formatMessage("import.creating", "Creating documents…"));
  const byPage = pages.map(itemsOf);
  const items = byPage.flat();
  const staged: NewDocument[] = [];
  const writes: Promise<void>[] = [];
  let failure: { name: string; cause: unknown } | null = null;
  let started = 0;
  let firstUnstarted = 0;
  try {
    await kept;
    for (let next = 0; next < items.length; ) {
      // Whole pages are started, in order, while they lie within reach.
      while (started < pages.length && firstUnstarted < next + ENCODE_AHEAD) {
        encodePage(pages[started], byPage[started]);
        firstUnstarted += byPage[started++].length;
      }
      await items[next].ready;
      let end = next;
      while (end < items.length && items[end].image) end++;
      if (end === next) {
        failure = { name: items[next].name, cause: items[next].failure };
        break;
      }
      const batch = items.slice(next, end);
      for (const { name, archetypeId, image } of batch) {
        const info = { mime: image!.mime, width: image!.width, height: image!.height, name };
        const prepared = bookStore.storeImageAhead(image!.bytes, image!.mime);
        writes.push(prepared.written!);
        staged.push({ name, archetypeId, image: { prepared, info } });
      }
      // The session follows in one change: the tasks done and the pages done leave it.
      signalBatch(() => {
        for (const item of batch) {
          item.image = undefined;
          if (item.taskId) importSession.removeTask(item.page.id, item.taskId);
          if (item.last) importSession.removePage(item.page.id);
        }
      });
      next = end;
    }
  } catch (cause) {
    failure = { name: items[staged.length]?.name ?? "", cause };
  }
  try {
    // The documents' write must not come before their images'.
    await Promise.all(writes);
    // What was made stays, also after a failure; the pages left then wait in the
    // dialog, as before "Create documents", and the kept ones go.
    const ids = bookStore.addDocuments(staged, { waitingPages: null });
    created.documents = ids.length;
    created.firstDocId = ids[0] ?? null;
    // Done once the documents are stored too.
    await bookStore.flush();
  } catch (cause) {
    failure ??= { name: staged[0]?.name ?? "", cause };
  } finally {
    importSession.setBusy(null);
    if (created.firstDocId) bookStore.setActiveDocument(created.firstDocId);
  }
  if (failure) {
    console.error(`import: creating ${failure.name}`, failure.cause);
    throw new CreateDocumentsError({ ...created }, failure.name, failure.cause);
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
