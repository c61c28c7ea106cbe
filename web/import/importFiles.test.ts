import { beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, createBook, flattenDocuments, startBookStore } from "../book";
import { fakeHost } from "../panels/testing";
import { createImportDocuments, CreateDocumentsError, planImport } from "./createDocuments";
import { mimeFromFileName, stripExtension } from "./fileNames";
import type { DecodedImage } from "./images";
import { addFilesFromDialog, addImageFiles, importDrop, waitingPdf } from "./importFiles";
import { importSession } from "./session";
import { forgetWaitingPages, keepPagesWaiting, restoreWaitingPages } from "./waitingPages";

// Images are stand-ins: a first byte of 0 is unreadable; a crop is as large as
// its rectangle, and one 20 pixels wide cannot be encoded.
vi.mock("./images", async (original) => ({
  ...(await original<typeof import("./images")>()),
  decodeImage: async (bytes: Uint8Array) => {
    if (bytes[0] === 0) throw new Error("Not a readable image");
    return { bitmap: {} as ImageBitmap, width: 300, height: 200 };
  },
  makeThumbnail: async () => "blob:thumb",
  releaseImage: () => {},
  cropImage: async (_image: DecodedImage, [x, y, width, height]: number[]) => {
    if (width === 20) throw new Error("Could not encode image");
    return { bytes: Uint8Array.of(x, y, width, height), mime: "image/png", width, height };
  },
  encodeWholeImage: async (image: DecodedImage) => ({ bytes: Uint8Array.of(1), mime: "image/png", width: image.width, height: image.height }),
  createCanvas: (width: number, height: number) => ({ width, height }),
  context2d: () => ({ drawImage() {} }),
  encodeStoredPage: async ({ width, height }: { width: number; height: number }) => ({ bytes: Uint8Array.of(1), mime: "image/png", width, height }),
  decodeStoredPage: async ({ width, height }: { width: number; height: number }) => ({ bitmap: {} as ImageBitmap, width, height }),
}));

const opened: string[] = [];
let readerStarts = 0;
vi.mock("./pdf", async (original) => ({
  ...(await original<typeof import("./pdf")>()),
  startPdfReader: async () => void readerStarts++,
  openPdfDocument: async (_bytes: Uint8Array, name: string) => {
    opened.push(name);
    return { name: name.replace(/\.pdf$/i, ""), pageCount: 1, doc: { close() {} } };
  },
}));

startBookStore({ restore: false });

const file = (name: string, readable = true) => ({ name, bytes: Uint8Array.of(readable ? 1 : 0), mime: mimeFromFileName(name) });
const pageNames = () => importSession.pages.value.map((p) => p.name);

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  importSession.close();
  waitingPdf.value = null;
  opened.length = 0;
  await bookStore.loadBook({ ...createBook(), name: "" });
});

describe("file names", () => {
  it.each([
    ["page.png", "page", "image/png"],
    ["scan.JPG", "scan", "image/jpeg"],
    ["photo.jpeg", "photo", "image/jpeg"],
    ["a.b.webp", "a.b", "image/webp"],
    ["notes.txt", "notes", null],
    ["README", "README", null],
    [".png", "", "image/png"],
  ])("%s: name %j, type %j", (name, stripped, mime) => {
    expect(stripExtension(name)).toBe(stripped);
    expect(mimeFromFileName(name)).toBe(mime);
  });
});

describe("adding files", () => {
  it("adds in natural name order, without extensions, and names a nameless file Image", async () => {
    const host = fakeHost();
    expect(await addImageFiles([file("page 10.png"), file("page 2.png"), file("Page 1.png"), file(".png")], host)).toBe(4);
    expect(pageNames()).toEqual(["Image", "Page 1", "page 2", "page 10"]);
    expect(importSession.busy.value).toBeNull();
  });

  it("names the unreadable files in one alert and adds the rest", async () => {
    const alert = vi.fn(async () => {});
    const host = { ...fakeHost(), dialogs: { confirm: async () => true, alert } };
    expect(await addImageFiles([file("a.png"), file("notes.txt", false), file("b.png"), file("c.gif", false)], host)).toBe(2);
    expect(pageNames()).toEqual(["a", "b"]);
    expect(alert.mock.calls).toEqual([["Could not read: c.gif, notes.txt", "Import pages"]]);
  });

  it("from the open dialog: the images are added and only the first PDF is opened", async () => {
    const host = fakeHost();
    let loadedFirst = false;
    host.fileSystem.openFiles = async () => {
      // pdf.js loads while the user picks.
      loadedFirst = readerStarts > 0;
      return ["/home/u/b.pdf", "C:\\scans\\page.png", "/home/u/c.PDF"].map((path) => ({ path, data: Uint8Array.of(1) }));
    };
    await addFilesFromDialog(host);
    expect(loadedFirst).toBe(true);
    expect(pageNames()).toEqual(["page"]);
    expect(opened).toEqual(["b.pdf"]);
    expect(waitingPdf.value?.name).toBe("b");
  });

  it("a drop takes images and the first PDF, never other files", async () => {
    const files = [
      new File(["x"], "notes.txt", { type: "text/plain" }),
      new File([Uint8Array.of(1)], "scan.png", { type: "image/png" }),
      new File(["%PDF"], "book.pdf", { type: "application/pdf" }),
    ];
    await importDrop(files, fakeHost());
    expect(pageNames()).toEqual(["scan"]);
    expect(opened).toEqual(["book.pdf"]);
  });
});

async function pagesWithTasks(counts: number[]) {
  await addImageFiles(
    counts.map((_, i) => file(`p${i + 1}.png`)),
    fakeHost(),
  );
  importSession.pages.value.forEach((page, i) => {
    for (let t = 0; t < counts[i]; t++) importSession.addTask(page.id, [10 * t, 10, 40 + 10 * t, 30]);
  });
}

const documentsOfBook = () =>
  flattenDocuments(bookStore.book.value.documents).map((d) => ({
    name: d.name,
    size: d.source && [d.source.width, d.source.height],
    archetype: d.archetypeId,
  }));

describe("creating documents", () => {
  it("turns every task into a cropped document and a page without tasks into one, at the end of the book", async () => {
    const before = flattenDocuments(bookStore.book.value.documents).length;
    await pagesWithTasks([2, 0, 1]);
    const page3 = importSession.pages.value[2];
    importSession.updateTask(page3.id, page3.tasks[0].id, { archetypeId: "plain-text", name: "Exercise 4" });
    expect(planImport(importSession.pages.value)).toEqual({ pages: 3, documents: 4 });
    const announce = vi.fn();

    const created = await createImportDocuments(announce);

    expect(documentsOfBook().slice(before)).toEqual([
      { name: "Task 1", size: [40, 30], archetype: undefined },
      { name: "Task 2", size: [50, 30], archetype: undefined },
      { name: "p2", size: [300, 200], archetype: undefined },
      { name: "Exercise 4", size: [40, 30], archetype: "plain-text" },
    ]);
    expect(created).toMatchObject({ pages: 3, documents: 4 });
    expect(bookStore.activeDocId.value).toBe(created.firstDocId);
    expect(bookStore.findNodeById(created.firstDocId!)?.name).toBe("Task 1");
    expect(announce).toHaveBeenCalledWith("Created 4 documents from 3 pages");
    expect(importSession.pages.value).toEqual([]);
  });

  it("announces one document from one page in the singular", async () => {
    await pagesWithTasks([0]);
    const announce = vi.fn();
    await createImportDocuments(announce);
    expect(announce).toHaveBeenCalledWith("Created 1 document from 1 page");
  });

  it("after a failure keeps what was made and leaves only the rest in the dialog, so a retry makes no copies", async () => {
    const before = flattenDocuments(bookStore.book.value.documents).length;
    await pagesWithTasks([1, 2, 1]);
    const page2 = importSession.pages.value[1];
    importSession.updateTask(page2.id, page2.tasks[1].id, { rect: [0, 0, 20, 30] });

    const failure = await createImportDocuments(vi.fn()).catch((e: unknown) => e);

    expect(failure).toBeInstanceOf(CreateDocumentsError);
    expect((failure as Error).message).toBe(
      "Could not create the document “Task 2”: Could not encode image. 2 documents were created; the pages and tasks left stay in the dialog.",
    );
    expect(documentsOfBook().slice(before).map((d) => d.name)).toEqual(["Task 1", "Task 1"]);
    expect(pageNames()).toEqual(["p2", "p3"]);
    expect(importSession.pages.value[0].tasks.map((t) => t.name)).toEqual(["Task 2"]);
    expect(importSession.busy.value).toBeNull();

    importSession.updateTask(page2.id, page2.tasks[1].id, { rect: [0, 0, 60, 30] });
    await createImportDocuments(vi.fn());
    expect(documentsOfBook().slice(before).map((d) => d.name)).toEqual(["Task 1", "Task 1", "Task 2", "Task 1"]);
  });
});

describe("pages kept while their documents are created", () => {
  const waiting = () => bookStore.autosave.loadWaitingPages() as Promise<{ pages: { name: string; tasks: { name: string }[] }[] } | null>;

  it("are stored first, and deleted in the one write that stores every document, after their images", async () => {
    await pagesWithTasks([2, 0]);
    await bookStore.flush();
    expect(await keepPagesWaiting(importSession.pages.value)).toBe(true);
    expect((await waiting())?.pages.map((p) => [p.name, p.tasks.map((t) => t.name)])).toEqual([
      ["p1", ["Task 1", "Task 2"]],
      ["p2", []],
    ]);
    const write = vi.spyOn(bookStore.autosave, "saveChanges");
    const image = vi.spyOn(bookStore.autosave, "putAsset");

    await createImportDocuments(vi.fn());

    expect(write).toHaveBeenCalledTimes(1);
    const [changes] = write.mock.calls[0];
    expect(changes.book?.documents.map((d) => d.name)).toEqual(["Document 1", "Task 1", "Task 2", "p2"]);
    expect([changes.documents?.length, changes.waitingPages]).toEqual([3, { record: null }]);
    // The images went as they were made, each done before the documents' write began.
    expect(image).toHaveBeenCalledTimes(3);
    const imagesDone = await Promise.all(image.mock.results.map((r) => r.value));
    expect(imagesDone).toEqual([undefined, undefined, undefined]);
    expect(Math.max(...image.mock.invocationCallOrder)).toBeLessThan(write.mock.invocationCallOrder[0]);
    expect(await waiting()).toBeNull();
  });

  it("come back into the open import after a restart, with their tasks, and the user is told; closing forgets them", async () => {
    const image = new Blob([Uint8Array.of(1)], { type: "image/png" });
    const page = (name: string, tasks: unknown[] = []) => ({ name, image, mime: "image/png", width: 300, height: 200, tasks });
    await bookStore.autosave.saveWaitingPages({
      version: 1,
      pages: [
        page("p1", [{ name: "Exercise", rect: [10, 10, 4000, 30], archetypeId: "plain-text" }, { name: "no rect" }]),
        { ...page("not an image"), image: "x" },
        page("p2"),
      ],
    });
    const alert = vi.fn(async () => {});
    const announce = vi.fn();

    expect(await restoreWaitingPages({ ...fakeHost(), dialogs: { confirm: async () => true, alert } }, announce)).toBe(2);

    const told = "Creating documents did not finish, so no documents were created. 2 pages are waiting in the import again.";
    expect([alert.mock.calls, announce.mock.calls]).toEqual([[[told, "Import pages"]], [[told]]]);
    expect(importSession.open.value).toBe(true);
    expect(importSession.pages.value.map((p) => [p.name, p.image.width, p.tasks.map((t) => [t.name, t.rect, t.archetypeId])])).toEqual([
      ["p1", 300, [["Exercise", [0, 10, 300, 30], "plain-text"]]],
      ["p2", 300, []],
    ]);
    // They stay kept until their documents are made or the import is closed.
    expect(await waiting()).not.toBeNull();
    await forgetWaitingPages();
    expect(await waiting()).toBeNull();
    expect(await restoreWaitingPages(fakeHost(), announce)).toBe(0);
  });
});
