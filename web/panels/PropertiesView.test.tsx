// @vitest-environment happy-dom
import { computed, signal } from "@preact/signals";
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { BookStore, MemoryAutosaveStore } from "../book";
import { printSettings, Registry, registerTranslators } from "../braille";
import { uiState } from "../editor";
import type { AssistantHost, OcrEngine } from "../host";
import { defineMessage, localeSetting, LOCALE_STORAGE_KEY } from "../i18n";
import { panelLayout } from "./layout";
import { PropertiesView, type ArchetypeInfo } from "./PropertiesView";
import { panelRegistry } from "./registry";
import { SettingsDialog, type OcrChoice } from "./SettingsDialog";
import { fakeHost } from "./testing";

let root: HTMLElement;
let said: string[];
beforeAll(() => registerTranslators());
beforeEach(() => {
  localStorage.clear();
  said = [];
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const field = <T extends HTMLElement = HTMLInputElement>(caption: string) =>
  [...root.querySelectorAll("label")].find((l) => l.querySelector("span")?.textContent === caption)!.querySelector<T>("input, select")!;
function type(input: HTMLInputElement, text: string) {
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

describe("properties panel", () => {
  const archetypes = new Registry<ArchetypeInfo>([
    { id: "fill-in", name: defineMessage("t.fill", "Fill-in"), description: defineMessage("t.fillD", "Gaps become ⠿."), run: "assistant" },
    { id: "keep", name: defineMessage("t.keep", "Keep"), description: defineMessage("t.keepD", "Nothing to run."), run: "none" },
  ]);
  let store: BookStore;
  const runArchetype = vi.fn();

  beforeEach(() => {
    store = new BookStore({ storage: new MemoryAutosaveStore(), restore: false });
    runArchetype.mockClear();
    act(() =>
      render(
        <PropertiesView
          host={fakeHost()}
          announce={(m) => said.push(m)}
          store={store}
          archetypes={archetypes}
          runLabel={(id) => (id ? `Run ${id}` : "Run")}
          runArchetype={runArchetype}
        />,
        root,
      ),
    );
  });

  it("reads whole millimetres and line lengths, never below 0", () => {
    for (const [text, stored] of [
      ["12.7", 12],
      ["-3", 0],
      ["", 0],
      ["7", 7],
    ] as const) {
      type(field("Left"), text);
      expect(store.book.value.layout.margins).toEqual([20, 20, 20, stored]);
    }
    type(field("Top"), "15");
    expect(store.book.value.layout.margins).toEqual([15, 20, 20, 7]);
    expect(JSON.parse(localStorage.getItem("braille-layout-defaults")!).margins).toEqual([15, 20, 20, 7]);
    for (const [text, stored] of [
      ["", 0],
      ["-5", 0],
      ["32", 32],
    ] as const) {
      type(field("Braille characters per line"), text);
      expect(store.book.value.layout.maxCharsPerLine).toBe(stored);
    }
    choose(field<HTMLSelectElement>("Size"), "A5");
    choose(field<HTMLSelectElement>("Orientation"), "portrait");
    expect(store.book.value.layout).toMatchObject({ pageSize: "A5", orientation: "portrait" });
  });

  it("writes the document's and the book's fields as they are typed", () => {
    const id = store.activeDocId.value;
    type(field("Name"), "Cvičení 3");
    expect(store.activeNode.name).toBe("Cvičení 3");
    type(field("Name"), "");
    expect(store.activeNode.name).toBe("");
    const [, bookName] = [...root.querySelectorAll("label")].filter((l) => l.querySelector("span")?.textContent === "Name");
    type(bookName.querySelector("input")!, "Čítanka");
    type(field("Author"), "J. Novák");
    expect(store.book.value).toMatchObject({ name: "Čítanka", author: "J. Novák" });

    // The list shows the translator in force, and a choice is saved with the book.
    act(() => uiState.setTranslator("cs"));
    const translator = field<HTMLSelectElement>("Braille translator (language)");
    expect(translator.value).toBe("cs");
    choose(translator, "en");
    expect(store.book.value.translatorId).toBe("en");
    expect(store.activeDocId.value).toBe(id);
  });

  it("offers the run only with a source image and an archetype that runs", async () => {
    const run = () => root.querySelector<HTMLButtonElement>(".props-panel__run")!;
    const archetype = field<HTMLSelectElement>("Archetype");
    expect([run().disabled, run().title, run().textContent]).toEqual([true, "The document needs a source image", "▶ Run"]);
    choose(archetype, "fill-in");
    expect(store.activeNode.archetypeId).toBe("fill-in");
    expect(root.querySelector(".props-panel__hint")!.textContent).toBe("Gaps become ⠿.");
    expect(run().disabled).toBe(true);

    await act(() => store.setSourceImage(store.activeDocId.value, Uint8Array.of(1), { mime: "image/png", width: 1, height: 1 }).then(() => {}));
    expect([run().disabled, run().title, run().textContent]).toEqual([
      false,
      "Gaps become ⠿. — the result is a proposal in the Assistant panel",
      "▶ Run fill-in",
    ]);
    act(() => run().click());
    expect(runArchetype).toHaveBeenCalledWith(expect.anything(), expect.any(Function), store.activeDocId.value);

    choose(archetype, "keep");
    expect(run().disabled).toBe(true);
    choose(archetype, "");
    expect(store.activeNode.archetypeId).toBeUndefined();
    expect(run().title).toBe("Choose an archetype first");
  });

  it("opens the Source panel from the row line", () => {
    panelRegistry.register({ id: "source", title: defineMessage("panel.source", "Source"), defaultSide: "right", defaultWidth: 360, defaultOpen: false, render: () => null });
    const line = root.querySelector(".props-panel__line")!;
    expect(line.textContent).toBe("0 rows · add a source image…");
    act(() => line.querySelector("button")!.click());
    expect(panelLayout.isOpen("source")).toBe(true);
    expect(said).toEqual(["Source panel shown"]);
  });

  it("sets the ASCII braille table and the mirroring of the emboss bundle", () => {
    choose(field<HTMLSelectElement>("ASCII Braille table (BRF, embossers)"), "nabcc");
    expect(printSettings.tableId.value).toBe("nabcc");
    const flip = root.querySelector<HTMLInputElement>('.props-panel__check input[type="checkbox"]')!;
    const before = printSettings.flipX.value;
    act(() => flip.click());
    expect(printSettings.flipX.value).toBe(!before);
    expect(localStorage.getItem("braille-ascii-table")).toBe("nabcc");
  });
});

describe("settings dialog", () => {
  const engine = (id: string, path?: string, choose?: () => Promise<string | null>): OcrEngine => {
    let program = path;
    return {
      id,
      name: id.toUpperCase(),
      isAvailable: async () => true,
      recognize: async () => ({ text: "" }),
      ...(path !== undefined && {
        getExecutablePath: () => program!,
        setExecutablePath: (p: string) => void (program = p.trim() || "tesseract"),
        chooseExecutablePath: async () => {
          const chosen = await choose!();
          if (chosen) program = chosen;
          return chosen;
        },
      }),
    };
  };
  function ocrChoice(engines: OcrEngine[]): OcrChoice & { langs: string[] } {
    const list = signal<readonly OcrEngine[]>(engines);
    const engineId = signal(engines[0]?.id ?? "tesseract");
    const lang = signal("ces");
    const langs: string[] = [];
    return {
      langs,
      engines: list,
      engineId,
      lang,
      current: computed(() => list.value.find((e) => e.id === engineId.value) ?? list.value[0] ?? null),
      setEngine: (id) => (engineId.value = id),
      setLang: (text) => {
        langs.push(text);
        lang.value = text;
      },
    };
  }
  let alerts: [string, string][] = [];
  function open(props: { ocr?: OcrChoice; assistant?: boolean; settings?: boolean } = {}) {
    const onClose = vi.fn();
    alerts = [];
    const base = fakeHost();
    const dialogs = { ...base.dialogs, alert: async (message: string, title: string) => void alerts.push([message, title]) };
    const host = { ...base, dialogs, ...(props.assistant && { assistant: {} as AssistantHost }) };
    act(() =>
      render(
        <SettingsDialog
          host={host}
          announce={(m) => said.push(m)}
          onClose={onClose}
          ocr={props.ocr ?? ocrChoice([])}
          assistantSettings={
            props.settings
              ? ({ onClose: closed, onSaved }) => (
                  <div class="fake-assistant-settings">
                    <button class="saved" onClick={onSaved} />
                    <button class="closed" onClick={closed} />
                  </div>
                )
              : undefined
          }
        />,
        root,
      ),
    );
    return onClose;
  }
  const text = () => root.querySelector("dialog")!.textContent;

  afterEach(() => localeSetting.set("auto"));

  it("switches back to the system's language at once and forgets the stored choice", () => {
    localeSetting.set("cs");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("cs");
    open();
    const language = field<HTMLSelectElement>("Jazyk aplikace");
    expect(language.value).toBe("cs");
    expect(language.options[0].textContent).toBe("Podle systému (English)");
    expect([...language.options].slice(1).map((o) => o.textContent)).toEqual(["English", "Čeština"]);
    choose(language, "auto");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
    expect(localeSetting.locale.value).toBe("en");
    expect(said).toEqual(["Language changed"]);
  });

  it("says what the build lacks", () => {
    open();
    expect(text()).toContain("No OCR engine is available in this build.");
    expect(text()).toContain("The assistant is not available in this build.");
  });

  it("edits the OCR engine and its language; the program is chosen in the host's dialog, not typed", async () => {
    const answers: (string | null | Error)[] = ["/opt/tesseract", null, new Error("“/etc/hosts” is not a program that can be started.")];
    const chooseProgram = async () => {
      const next = answers.shift()!;
      if (next instanceof Error) throw next;
      return next;
    };
    const ocr = ocrChoice([engine("tesseract", "tesseract", chooseProgram), engine("vision")]);
    open({ ocr });
    const path = field("Program path");
    expect(path.value).toBe("tesseract");
    expect(path.readOnly).toBe(true);
    const press = (label: string) =>
      act(async () => {
        [...root.querySelectorAll("button")].find((b) => b.textContent === label)!.click();
        await new Promise((r) => setTimeout(r, 0));
      });
    await press("Choose program…");
    expect(path.value).toBe("/opt/tesseract");
    expect(said).toEqual(["Program: /opt/tesseract"]);
    await press("Choose program…"); // cancelled
    expect(path.value).toBe("/opt/tesseract");
    await press("Choose program…"); // not a program
    expect(alerts).toEqual([["“/etc/hosts” is not a program that can be started.", "Program path"]]);
    await press("Use Tesseract from the system");
    expect(ocr.current.value!.getExecutablePath!()).toBe("tesseract");
    expect(path.value).toBe("tesseract");
    const lang = field("Language (Tesseract code, e.g. ces, eng, deu)");
    act(() => {
      lang.value = "deu";
      lang.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(ocr.langs).toEqual(["deu"]);
    choose(field<HTMLSelectElement>("Engine"), "vision");
    expect(text()).not.toContain("Program path");
  });

  it("opens the assistant's settings over it and closes by its button or Escape", () => {
    const onClose = open({ assistant: true, settings: true });
    expect(text()).toContain("Provider, API key and models.");
    act(() => [...root.querySelectorAll("button")].find((b) => b.textContent === "Assistant settings…")!.click());
    act(() => root.querySelector<HTMLButtonElement>(".fake-assistant-settings .saved")!.click());
    expect(said).toEqual(["Assistant settings saved"]);
    act(() => root.querySelector<HTMLButtonElement>(".fake-assistant-settings .closed")!.click());
    expect(root.querySelector(".fake-assistant-settings")).toBeNull();

    act(() => void root.querySelector("dialog")!.dispatchEvent(new Event("cancel", { cancelable: true })));
    act(() => [...root.querySelectorAll("button")].find((b) => b.textContent === "Close")!.click());
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
