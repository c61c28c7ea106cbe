import { beforeEach, describe, expect, it, vi } from "vitest";
import { MAX_BOOK_FILE_BYTES, bookStore, startBookStore, createBook, writeBookFile } from "../book";
import { fileNameOfPath, newBookCommand, openBookCommand, saveBookCommand, windowTitle } from "./fileCommands";
import { uiState } from "./uiState";

startBookStore();

function fakeHost({ canWritePaths = true, savePath = "/home/u/b.qlt" as string | null } = {}) {
  const fileSystem = {
    canWritePaths,
    openFile: vi.fn(async (_filters: unknown, _maxBytes?: number) => null as { path: string; data: Uint8Array } | null),
    saveFile: vi.fn(async () => savePath),
    writeFile: vi.fn(async () => {}),
  };
  const dialogs = { confirm: vi.fn(async (_m: string, _t: string) => false), alert: vi.fn(async (_m: string, _t: string) => {}) };
  return { host: { fileSystem, dialogs } as never, fileSystem, dialogs };
}

const announce = vi.fn();

beforeEach(async () => {
  announce.mockClear();
  await bookStore.loadBook({ ...createBook(), name: "" });
});

describe("save", () => {
  it("asks for a path with the default name, then writes back to it without asking", async () => {
    const { host, fileSystem } = fakeHost();
    expect(await saveBookCommand(host, announce)).toBe(true);
    expect(fileSystem.saveFile).toHaveBeenCalledWith(expect.any(Uint8Array), "untitled.qlt", [{ name: "Quillet", extensions: ["qlt"] }]);
    expect(announce).toHaveBeenLastCalledWith("Saved: b.qlt");
    expect(bookStore.modified.value).toBe(false);
    expect(await saveBookCommand(host, announce)).toBe(true);
    expect(fileSystem.writeFile).toHaveBeenCalledWith("/home/u/b.qlt", expect.any(Uint8Array));
    expect(fileSystem.saveFile).toHaveBeenCalledTimes(1);
    await saveBookCommand(host, announce, true);
    expect(fileSystem.saveFile).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["the write", (fs: ReturnType<typeof fakeHost>["fileSystem"]) => fs.writeFile.mockRejectedValueOnce(new Error("disk full"))],
    ["serialising the book", () => vi.spyOn(bookStore, "serializeForFile").mockRejectedValueOnce(new Error("disk full"))],
  ])("reports a failure of %s and never success", async (_name, fail) => {
    const { host, fileSystem, dialogs } = fakeHost();
    await saveBookCommand(host, announce);
    bookStore.updateMeta({ name: "Changed", author: "" });
    announce.mockClear();
    fail(fileSystem);
    expect(await saveBookCommand(host, announce)).toBe(false);
    expect(dialogs.alert).toHaveBeenCalledWith("Failed to save: disk full", "Error");
    expect(announce).not.toHaveBeenCalled();
    expect(bookStore.modified.value).toBe(true);
  });

  it("proposes a remembered path in the dialog when the host no longer lets it be written", async () => {
    const { host, fileSystem, dialogs } = fakeHost({ savePath: "/home/u/cviceni.qlt" });
    // As after a restart: the path comes from the autosave, not from a dialog of this run.
    bookStore.markSaved("/home/u/cviceni.qlt");
    bookStore.updateMeta({ name: "Changed", author: "" });
    fileSystem.writeFile.mockRejectedValueOnce("forbidden path: /home/u/cviceni.qlt" as never);
    expect(await saveBookCommand(host, announce)).toBe(true);
    expect(fileSystem.saveFile).toHaveBeenCalledWith(expect.any(Uint8Array), "/home/u/cviceni.qlt", [{ name: "Quillet", extensions: ["qlt"] }]);
    expect([bookStore.modified.value, bookStore.filePath.value, dialogs.alert.mock.calls.length]).toEqual([false, "/home/u/cviceni.qlt", 0]);
    expect(announce).toHaveBeenLastCalledWith("Saved: cviceni.qlt");
  });

  it("commits an open edit first and treats a cancelled dialog as no save", async () => {
    const { host } = fakeHost({ savePath: null });
    const exit = vi.fn();
    uiState.setExitEditHandler(exit);
    expect(await saveBookCommand(host, announce)).toBe(false);
    uiState.setExitEditHandler(null);
    expect(exit).toHaveBeenCalledWith("none");
    expect(announce).not.toHaveBeenCalled();
  });
});

describe("open and new", () => {
  it("opens a book file, remembers its path and announces its name", async () => {
    const { host, fileSystem } = fakeHost();
    const bytes = writeBookFile({ ...createBook(), name: "Reader" }, () => undefined);
    fileSystem.openFile.mockResolvedValueOnce({ path: "C:\\books\\reader.qlt", data: bytes });
    await openBookCommand(host, announce);
    expect(fileSystem.openFile.mock.calls[0]![0]).toEqual([
      { name: "Quillet", extensions: ["qlt"] },
      { name: "All files", extensions: ["*"] },
    ]);
    expect(bookStore.filePath.value).toBe("C:\\books\\reader.qlt");
    expect(announce).toHaveBeenCalledWith("Opened: Reader");
  });

  it("reads at most a book's worth and shows at once a file that cannot be read, keeping the book", async () => {
    const { host, fileSystem, dialogs } = fakeHost();
    bookStore.updateMeta({ name: "Mine", author: "" });
    bookStore.markSaved("/home/u/mine.qlt");
    fileSystem.openFile.mockRejectedValueOnce(new Error("This is not a regular file (it may be a folder, a device or a pipe): /dev/zero"));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await openBookCommand(host, announce);
    error.mockRestore();
    expect(fileSystem.openFile.mock.calls[0]![1]).toBe(MAX_BOOK_FILE_BYTES);
    expect(dialogs.alert.mock.calls).toEqual([
      ["Failed to open file: This is not a regular file (it may be a folder, a device or a pipe): /dev/zero", "Error"],
    ]);
    expect([bookStore.book.value.name, bookStore.filePath.value]).toEqual(["Mine", "/home/u/mine.qlt"]);
    expect(announce).not.toHaveBeenCalled();
  });

  it("alerts for a file that is no book and keeps going", async () => {
    const { host, fileSystem, dialogs } = fakeHost();
    fileSystem.openFile.mockResolvedValueOnce({ path: "/x.qlt", data: new Uint8Array([1, 2, 3]) });
    await openBookCommand(host, announce);
    expect(dialogs.alert.mock.calls[0]![0]).toMatch(/^Failed to open file: /);
    expect(announce).not.toHaveBeenCalled();
  });

  it("asks before discarding changes; no keeps the book", async () => {
    const { host, dialogs } = fakeHost();
    bookStore.updateMeta({ name: "Mine", author: "" });
    await newBookCommand(host, announce);
    expect(dialogs.confirm).toHaveBeenCalled();
    expect(bookStore.book.value.name).toBe("Mine");
    expect(windowTitle()).toBe("Mine* \u2013 Quillet");
  });

  it.each([
    ["C:\\a\\b\\c.qlt", "c.qlt"],
    ["/x/y.qlt", "y.qlt"],
    ["plain.qlt", "plain.qlt"],
  ])("file name of %s is %s", (path, name) => expect(fileNameOfPath(path)).toBe(name));
});
