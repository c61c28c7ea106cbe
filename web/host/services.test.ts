import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setBridge } from "../framework";
import { localeSetting } from "../i18n";
import { desktopClipboard, desktopDialogs, desktopFileSystem } from "./services";
import { onCloseRequested } from "./window";

type Call = [string, Record<string, unknown> | undefined];
let calls: Call[];
let answers: Record<string, unknown>;
let sink: ((event: string, payload: unknown) => void) | null;

// A stand-in for the native side at the bridge: records the commands, answers from a table.
beforeEach(() => {
  calls = [];
  answers = {};
  sink = null;
  setBridge({
    post: async ({ cmd, args }) => {
      calls.push([cmd, args]);
      if (cmd.startsWith("plugin:event|")) return { ok: null };
      const answer = answers[cmd];
      if (answer instanceof Error) return { error: answer.message };
      return { ok: typeof answer === "function" ? answer(args) : (answer ?? null) };
    },
    setEventSink: (s) => {
      sink = s;
    },
  });
});
afterEach(() => setBridge(undefined));
const commands = () => calls.map((c) => c[0]).filter((c) => !c.startsWith("plugin:event|"));

const bytes = new Uint8Array([1, 2, 3]);
const filters = [{ name: "Books", extensions: ["qlt"] }];

describe("desktop file system", () => {
  it.each([
    ["cancelled", null],
    ["several paths", ["/a", "/b"]],
  ])("openFile answers null when the dialog gives %s", async (_name, chosen) => {
    answers["plugin:dialog|open"] = chosen;
    expect(await desktopFileSystem.openFile(filters)).toBeNull();
    expect(commands()).toEqual(["plugin:dialog|open"]);
  });

  it("openFile reads the chosen file", async () => {
    answers["plugin:dialog|open"] = "/home/u/book.qlt";
    answers["plugin:fs|read_file"] = bytes;
    expect(await desktopFileSystem.openFile(filters)).toEqual({ path: "/home/u/book.qlt", data: bytes });
    expect(calls[0][1]).toMatchObject({ filters, multiple: false });
  });

  it("openFiles answers an empty list when cancelled and reads in the dialog's order", async () => {
    answers["plugin:dialog|open"] = null;
    expect(await desktopFileSystem.openFiles(filters)).toEqual([]);
    answers["plugin:dialog|open"] = ["/b.png", "/a.png"];
    answers["plugin:fs|read_file"] = (args: { path: string }) => new TextEncoder().encode(args.path);
    const files = await desktopFileSystem.openFiles(filters);
    expect(files.map((f) => f.path)).toEqual(["/b.png", "/a.png"]);
    expect(new TextDecoder().decode(files[1].data)).toBe("/a.png");
  });

  it("a failed read rejects the whole openFiles call with the framework's text", async () => {
    answers["plugin:dialog|open"] = ["/a"];
    answers["plugin:fs|read_file"] = new Error("forbidden path: /a");
    await expect(desktopFileSystem.openFiles(filters)).rejects.toThrow(/^forbidden path: \/a$/);
  });

  it("reads at most the caller's limit, and tells the file commands' failures in the interface's language", async () => {
    answers["plugin:dialog|open"] = "/dev/zero";
    answers["plugin:fs|read_file"] = new Error("not_a_regular_file: /dev/zero");
    await expect(desktopFileSystem.openFile(filters, 1024)).rejects.toThrow(
      /^This is not a regular file \(it may be a folder, a device or a pipe\): \/dev\/zero$/,
    );
    expect(calls[1]).toEqual(["plugin:fs|read_file", { path: "/dev/zero", maxBytes: 1024 }]);
    answers["plugin:dialog|save"] = "/home/u/b.qlt";
    answers["plugin:fs|write_file"] = new Error("file_read_only: /home/u/b.qlt");
    await expect(desktopFileSystem.saveFile(bytes, "b.qlt", filters)).rejects.toThrow(/^The file is read-only: \/home\/u\/b.qlt$/);
    localeSetting.set("cs");
    try {
      answers["plugin:fs|write_file"] = new Error("file_write_failed: /x.brf — Operace není povolena (os error 1)");
      await expect(desktopFileSystem.writeFile("/x.brf", bytes)).rejects.toThrow(
        /^Soubor se nepodařilo zapsat: \/x.brf — Operace není povolena \(os error 1\)$/,
      );
    } finally {
      localeSetting.set("en");
    }
  });

  it("saveFile writes to the chosen path, or nothing when cancelled", async () => {
    answers["plugin:dialog|save"] = null;
    expect(await desktopFileSystem.saveFile(bytes, "Book.qlt", filters)).toBeNull();
    expect(commands()).toEqual(["plugin:dialog|save"]);
    answers["plugin:dialog|save"] = "/tmp/x.qlt";
    expect(await desktopFileSystem.saveFile(bytes, "Book.qlt", filters)).toBe("/tmp/x.qlt");
    expect(calls[1][1]).toMatchObject({ defaultPath: "Book.qlt" });
    expect(calls[2]).toEqual(["plugin:fs|write_file", { path: "/tmp/x.qlt", data: bytes }]);
  });
});

describe("desktop dialogs and clipboard", () => {
  it.each([
    ["Ok", true],
    ["Cancel", false],
    [null, false],
  ])("confirm answers %j as %s", async (answer, expected) => {
    answers["plugin:dialog|message"] = answer;
    expect(await desktopDialogs.confirm("Discard?", "Unsaved changes")).toBe(expected);
    expect(calls[0][1]).toEqual({ message: "Discard?", title: "Unsaved changes", buttons: "OkCancel", okLabel: "OK", cancelLabel: "Cancel" });
  });

  it("makes Cancel the default answer of a destructive question", async () => {
    answers["plugin:dialog|message"] = "Cancel";
    expect(await desktopDialogs.confirm("Delete?", "Delete Document", { destructive: true })).toBe(false);
    expect(calls[0][1]).toMatchObject({ message: "Delete?", title: "Delete Document", buttons: "OkCancel", cancelDefault: true });
  });

  // The interface's language is a setting of its own; the system's may differ.
  it("gives every native dialog its title and buttons in the interface's language", async () => {
    answers["plugin:dialog|message"] = "Ok";
    const asked = async () => {
      calls = [];
      await desktopFileSystem.openFile(filters);
      await desktopFileSystem.openFiles(filters);
      await desktopFileSystem.saveFile(bytes, "Kniha.qlt", filters);
      await desktopDialogs.confirm("Zahodit?", "Neuložené změny");
      await desktopDialogs.alert("Hotovo", "Export");
      return calls.map(([, args]) => {
        const { title, acceptLabel, cancelLabel, okLabel } = args as Record<string, string>;
        return { title, acceptLabel, cancelLabel, okLabel };
      });
    };
    const none = undefined;
    expect(await asked()).toEqual([
      { title: "Open", acceptLabel: "Open", cancelLabel: "Cancel", okLabel: none },
      { title: "Open", acceptLabel: "Open", cancelLabel: "Cancel", okLabel: none },
      { title: "Save", acceptLabel: "Save", cancelLabel: "Cancel", okLabel: none },
      { title: "Neuložené změny", acceptLabel: none, cancelLabel: "Cancel", okLabel: "OK" },
      { title: "Export", acceptLabel: none, cancelLabel: none, okLabel: "OK" },
    ]);
    localeSetting.set("cs");
    try {
      expect(await asked()).toEqual([
        { title: "Otevřít", acceptLabel: "Otevřít", cancelLabel: "Zrušit", okLabel: none },
        { title: "Otevřít", acceptLabel: "Otevřít", cancelLabel: "Zrušit", okLabel: none },
        { title: "Uložit", acceptLabel: "Uložit", cancelLabel: "Zrušit", okLabel: none },
        { title: "Neuložené změny", acceptLabel: none, cancelLabel: "Zrušit", okLabel: "OK" },
        { title: "Export", acceptLabel: none, cancelLabel: none, okLabel: "OK" },
      ]);
    } finally {
      localeSetting.set("en");
    }
  });

  it("copies and pastes text", async () => {
    answers["plugin:clipboard-manager|read_text"] = "rows";
    await desktopClipboard.writeText("hello");
    expect(await desktopClipboard.readText()).toBe("rows");
    expect(calls[0]).toEqual(["plugin:clipboard-manager|write_text", { text: "hello" }]);
  });
});

describe("close request", () => {
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it.each([
    ["lets the window go", () => {}, true],
    ["keeps it when prevented", (r: { preventDefault(): void }) => r.preventDefault(), false],
    [
      "keeps it when the handler fails",
      () => {
        throw new Error("no dialog");
      },
      false,
    ],
  ])("%s", async (_name, handler, destroyed) => {
    const stop = await onCloseRequested(handler);
    sink!("quillet://close-requested", null);
    await settle();
    expect(commands().includes("plugin:window|destroy")).toBe(destroyed);
    stop();
    await settle();
    expect(calls.at(-1)![0]).toBe("plugin:event|unlisten");
  });
});
