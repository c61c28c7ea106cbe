// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { AssistantSettings } from "../../host";
import { localeSetting } from "../../i18n";
import { createAssistantHost } from "../providers/host";
import { AssistantSettingsDialog } from "./AssistantSettingsDialog";

const SECRET = "sk-never-shown-0123";
let root: HTMLElement;
let keys: Record<string, string>;
let saved: AssistantSettings[];
let failSave: string | null;

beforeAll(() => localeSetting.set("en"));
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  keys = { openai: SECRET };
  saved = [];
  failSave = null;
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const host = () =>
  createAssistantHost({
    loadSettings: () => null,
    saveSettings(settings) {
      if (failSave) throw new Error(failSave);
      saved.push(settings);
    },
    getKey: async (id) => keys[id] ?? null,
    setKey: async (id, key) => void (key === null ? delete keys[id] : (keys[id] = key)),
    fetch: async () => new Response("{}", { status: 500 }),
  });

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
  });
const dialog = () => document.querySelector<HTMLDialogElement>("dialog.assistant-settings");
const q = <T extends Element = HTMLElement>(css: string) => dialog()!.querySelector<T>(css)!;
const change = (el: HTMLSelectElement | HTMLInputElement, value: string, type = "change") =>
  act(() => {
    el.value = value;
    el.dispatchEvent(new Event(type, { bubbles: true }));
  });
const submit = () =>
  act(() => {
    q("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
  });

async function mount() {
  const onClose = vi.fn();
  act(() => render(<AssistantSettingsDialog host={host()} onClose={onClose} />, root));
  await settle();
  return onClose;
}

describe("assistant settings dialog", () => {
  it("shows only whether a key is stored, never the key", async () => {
    await mount();
    const key = q<HTMLInputElement>('input[type="password"]');
    expect(key.value).toBe("");
    expect(key.placeholder).toBe("Key stored — paste to replace");
    expect(key.getAttribute("aria-label")).toBe("OpenAI API key");
    expect(key.autocomplete).toBe("off");
    expect(q(".assistant-settings__key").textContent).toBe("● stored");
    expect(document.body.innerHTML).not.toContain(SECRET);
    expect(document.activeElement).toBe(q(".assistant-settings__provider"));
  });

  it("offers a base URL under Advanced except for Google Gemini", async () => {
    await mount();
    act(() => q<HTMLButtonElement>(".assistant-settings__toggle").click());
    const labels = () => [...dialog()!.querySelectorAll(".print-dialog__label")].map((l) => l.textContent);
    expect(labels()).toContain("Base URL");
    change(q<HTMLSelectElement>(".assistant-settings__provider"), "gemini");
    expect(labels()).not.toContain("Base URL");
    expect(q(".assistant-settings__key").textContent).toBe("○ not set");
  });

  it("Cancel and Escape store nothing; Save stores the settings and reports it", async () => {
    let onClose = await mount();
    change(q<HTMLSelectElement>(".assistant-settings__provider"), "deepseek");
    change(q<HTMLInputElement>('input[type="password"]'), "sk-typed", "input");
    act(() => {
      dialog()!.dispatchEvent(new Event("cancel", { cancelable: true }));
    });
    expect(onClose).toHaveBeenCalledWith(false);
    expect([saved, keys]).toEqual([[], { openai: SECRET }]);

    act(() => render(null, root));
    onClose = await mount();
    submit();
    await settle();
    expect(onClose).toHaveBeenCalledWith(true);
    expect(saved).toEqual([expect.objectContaining({ chatProvider: "openai", chatModel: "gpt-5.6-luna" })]);
  });

  it("shows a failing settings store in the dialog and stays open", async () => {
    failSave = "The quota is exceeded";
    const onClose = await mount();
    submit();
    await settle();
    expect(onClose).not.toHaveBeenCalled();
    expect(q('[role="alert"]').textContent).toBe("The settings could not be saved: The quota is exceeded");
    expect(q<HTMLButtonElement>(".print-dialog__btn--ok").disabled).toBe(false);
  });
});
