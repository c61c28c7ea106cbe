// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createAssistantHost } from "../assistant";
import { bookStore, startBookStore, createBook } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { uiState } from "../editor";
import { localeSetting } from "../i18n";
import { documentsPanel, panelLayout, panelRegistry, structurePanel } from "../panels";
import { fakeHost } from "../panels/testing";
import { App } from "./App";
import { documentStoreOf } from "./bookBinding";
import { handleCloseRequest } from "./DesktopRoot";

startBookStore();

const modify = () => bookStore.updateMeta({ author: `someone ${Math.random()}` });

let root: HTMLElement;
const frame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const live = () => root.querySelector(".sr-announce")!.textContent;
const press = (key: string, init: KeyboardEventInit = {}) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
  });

beforeAll(async () => {
  registerModules();
  registerTranslators();
  panelRegistry.register(documentsPanel({ store: documentStoreOf(bookStore) }));
  panelRegistry.register(structurePanel({ store: documentStoreOf(bookStore) }));
  await bookStore.ready;
});
beforeEach(async () => {
  localStorage.clear();
  panelLayout.resetLayout();
  await bookStore.loadBook({ ...createBook(), name: "" });
  root = document.createElement("div");
  document.body.appendChild(root);
  act(() => render(<App host={fakeHost()} />, root));
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  localeSetting.set("auto");
});

describe("App", () => {
  it("lays out the regions with the documents dock on the left", () => {
    const app = root.querySelector('[role="application"]')!;
    expect(app.className).toBe("braille-editor");
    expect(app.getAttribute("aria-label")).toBe("Quillet Editor");
    expect(root.querySelector(".skip-link")!.getAttribute("href")).toBe("#editor-main");
    const workspace = root.querySelector(".braille-editor__workspace")!;
    expect([...workspace.children].map((c) => c.className)).toEqual(["panel-dock panel-dock--left", "braille-editor__main"]);
    expect(root.querySelector("#panel-tab-left-documents")).not.toBeNull();
  });

  it("F9 hides and shows the documents panel and says so; Ctrl+F9 does nothing", async () => {
    press("F9");
    await act(frame);
    expect(panelLayout.isOpen("documents")).toBe(false);
    expect(live()).toBe("Documents panel hidden");
    press("F9", { ctrlKey: true });
    expect(panelLayout.isOpen("documents")).toBe(false);
    press("F9", { shiftKey: true });
    await act(frame);
    expect(panelLayout.isOpen("documents")).toBe(true);
    expect(live()).toBe("Documents panel shown");
    press("F10");
    await act(frame);
    expect(live()).toBe("Structure panel shown");
  });

  it("speaks a repeated message again: the region is emptied first, and each message is a new element", async () => {
    const region = root.querySelector(".sr-announce")!;
    press("F9");
    await act(frame);
    const first = region.firstElementChild;
    expect(first?.textContent).toBe("Documents panel hidden");
    press("F9");
    press("F9");
    expect(live()).toBe("");
    await act(frame);
    expect(live()).toBe("Documents panel hidden");
    expect(region.children.length).toBe(1);
    expect(region.firstElementChild).not.toBe(first);
  });

  it("keeps the page title and language in step", () => {
    expect(document.title).toBe("Untitled \u2013 Quillet");
    act(() => bookStore.updateMeta({ name: "Fyzika 7" }));
    expect(document.title).toBe("Fyzika 7* \u2013 Quillet");
    act(() => localeSetting.set("cs"));
    expect(document.documentElement.lang).toBe("cs");
  });

  it.each([
    ["a registered id", "de", "de"],
    ["an unknown id", "xx", "cs"],
    ["no id", undefined, "cs"],
  ])("the active translator follows the book: %s", async (_name, translatorId, expected) => {
    act(() => uiState.setTranslator("en"));
    await act(() => bookStore.loadBook({ ...createBook(), translatorId }));
    expect(uiState.activeTranslatorId.value).toBe(expected);
  });

  it("asks the web view to hold an unload only while the book is modified", () => {
    const unload = () => {
      const event = new Event("beforeunload", { cancelable: true }) as BeforeUnloadEvent;
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(unload()).toBe(false);
    modify();
    expect(unload()).toBe(true);
  });
});

describe("autosave failures", () => {
  it("show under the ribbon why changes are not saved, announced once, until a write succeeds, which is said too", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const write = vi.spyOn(bookStore.storage, "saveChanges").mockRejectedValue(new DOMException("The disk is full", "QuotaExceededError"));
    const bar = () => root.querySelector(".save-status");
    expect(bar()).toBeNull();
    modify();
    await act(() => bookStore.flush());
    await act(frame);
    const notSaved = "Changes are not being saved automatically: The disk is full";
    expect([bar()?.textContent, bar()?.className, live()]).toEqual([notSaved, "save-status save-status--failed", notSaved]);
    // It sits between the ribbon and the workspace, and a second failure says nothing more.
    expect(bar()?.previousElementSibling?.className).toBe("braille-editor__ribbon");
    root.querySelector(".sr-announce")!.replaceChildren();
    modify();
    await act(() => bookStore.flush());
    await act(frame);
    expect([bar()?.textContent, live()]).toEqual([notSaved, ""]);

    write.mockRestore();
    await act(() => bookStore.flush());
    await act(frame);
    const savedAgain = "Changes are being saved automatically again.";
    expect([bar()?.textContent, bar()?.className, live()]).toEqual([savedAgain, "save-status", savedAgain]);
  });
});

describe("Settings dialog", () => {
  it("opens the assistant's settings over it, saves them and says so", async () => {
    const saved: unknown[] = [];
    const assistant = createAssistantHost({
      loadSettings: () => null,
      saveSettings: (settings) => void saved.push(settings),
      getKey: async (id) => (id === "openai" ? "sk-stored" : null),
      setKey: async () => {},
      fetch: async () => new Response("{}", { status: 500 }),
    });
    act(() => render(<App host={{ ...fakeHost(), assistant }} />, root));
    act(() => void (uiState.settingsOpen.value = true));
    const openButton = [...root.querySelectorAll("button")].find((b) => b.textContent === "Assistant settings…")!;
    act(() => openButton.click());
    await act(async () => {
      for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
    });
    const dialog = root.querySelector("dialog.assistant-settings")!;
    expect(dialog.querySelector(".assistant-settings__key")!.textContent).toBe("● stored");
    act(() => void dialog.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
    await act(async () => {
      for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
    });
    await act(frame);
    expect(saved).toEqual([expect.objectContaining({ chatProvider: "openai" })]);
    expect(root.querySelector("dialog.assistant-settings")).toBeNull();
    expect(root.querySelector("dialog.settings-dialog")).not.toBeNull();
    expect(live()).toBe("Assistant settings saved");
    act(() => void (uiState.settingsOpen.value = false));
  });
});

describe("App props", () => {
  it("forces the language and registers further panels", () => {
    const extra = { ...structurePanel({ store: documentStoreOf(bookStore) }), id: "extra", shortcut: "F11", defaultSide: "right" as const, defaultOpen: true };
    act(() => render(<App host={fakeHost()} locale="cs" panels={[extra]} class="kiosk" />, root));
    expect(localeSetting.setting.value).toBe("cs");
    expect(document.documentElement.lang).toBe("cs");
    expect(panelRegistry.has("extra")).toBe(true);
    expect(root.querySelector(".braille-editor")!.className).toBe("braille-editor kiosk");
    expect(root.querySelector("#panel-tab-right-extra")).not.toBeNull();
  });
});

describe("close guard", () => {
  const request = () => {
    const r = { prevented: false, preventDefault: () => (r.prevented = true) };
    return r;
  };

  it("closes a book without changes without a question, after the flush", async () => {
    const flush = vi.spyOn(bookStore, "flush");
    const host = fakeHost();
    const r = request();
    await handleCloseRequest(host, r);
    expect(host.questions).toEqual([]);
    expect(r.prevented).toBe(false);
    expect(flush).toHaveBeenCalledTimes(1);
    flush.mockRestore();
  });

  it.each([
    [false, true, 0],
    [true, false, 1],
  ])("with unsaved changes, answer %s: prevented %s", async (answer, prevented, flushed) => {
    modify();
    const flush = vi.spyOn(bookStore, "flush");
    const host = fakeHost([answer]);
    const r = request();
    await handleCloseRequest(host, r);
    expect(host.questions).toEqual([["The book has unsaved changes. Discard them?", "Unsaved changes"]]);
    expect(r.prevented).toBe(prevented);
    expect(flush).toHaveBeenCalledTimes(flushed);
    flush.mockRestore();
  });
});
