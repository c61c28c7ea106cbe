// "Create documents": every task becomes a document whose source image is its
// crop, every page without tasks one document with the whole page.
import { bookStore } from "../book";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { encodeCrop, encodeWhole } from "./encodePool";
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

/** Items whose images are encoded while earlier ones become documents. */
const ENCODE_AHEAD = 4;

interface Item {
  name: string;
  encode(): Promise<EncodedImage>;
  archetypeId?: string;
  /** The task the item comes from; none for a whole page. */
  taskId?: string;
}

function itemsOf(page: ImportPage): Item[] {
  if (page.tasks.length === 0) return [{ name: page.name, encode: () => encodeWhole(page.image) }];
  return page.tasks.map((task) => ({
    name: task.name,
    encode: () => encodeCrop(page.image, task.rect),
    archetypeId: task.archetypeId,
    taskId: task.id,
  }));
}

/** Makes the documents at the end of the book and announces them; throws `CreateDocumentsError`. */
export async function createImportDocuments(announce: Announce): Promise<CreatedDocuments> {
  const pages = importSession.pages.peek();
  const created: CreatedDocuments = { pages: pages.length, documents: 0, firstDocId: null };
  importSession.setBusy(formatMessage("import.creating", "Creating documents…"));
  // Images are encoded a few items ahead, side by side; documents are made in order.
  const items = pages.flatMap((page) => itemsOf(page).map((item, i, all) => ({ page, item, last: i === all.length - 1 })));
  const encodings = new Map<number, Promise<EncodedImage>>();
  const encoding = (i: number): Promise<EncodedImage> => {
    let promise = encodings.get(i);
    if (!promise) {
      promise = items[i].item.encode();
      promise.catch(() => {}); // awaited in its turn; one past a failure never is
      encodings.set(i, promise);
    }
    return promise;
  };
  try {
    for (const [i, { page, item, last }] of items.entries()) {
      for (let ahead = i + 1; ahead < Math.min(items.length, i + 1 + ENCODE_AHEAD); ahead++) void encoding(ahead);
      try {
        // Encoded before the document exists, so a failure leaves no empty document.
        const image = await encoding(i);
        encodings.delete(i);
        const docId = bookStore.addDocument(item.name);
        await bookStore.setSourceImage(docId, image.bytes, {
          mime: image.mime,
          width: image.width,
          height: image.height,
          name: item.name,
        });
        if (item.archetypeId) bookStore.setArchetype(docId, item.archetypeId);
        created.documents++;
        created.firstDocId ??= docId;
      } catch (failure) {
        console.error(`import: creating ${item.name}`, failure);
        throw new CreateDocumentsError({ ...created }, item.name, failure);
      }
      if (item.taskId) importSession.removeTask(page.id, item.taskId);
      if (last) importSession.removePage(page.id);
    }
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
