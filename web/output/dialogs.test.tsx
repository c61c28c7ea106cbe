// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentNode } from "../book";
import type { PrinterDialogConfig } from "../host";
import { localeSetting } from "../i18n";
import { DocumentPicker, pickDocuments } from "./DocumentPicker";
import { IbPrintPrinter, IBPRINT_SETTINGS_KEY } from "./ibprintPrinter";
import { askPrinterOptions, PrinterOptionsDialog } from "./PrinterOptionsDialog";
import { doc, row } from "./fixtures.testing";

let root: HTMLElement;
beforeAll(() => localeSetting.set("en"));
beforeEach(() => {
  localStorage.clear();
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const dialog = () => document.querySelector<HTMLDialogElement>("dialog.print-dialog");
const input = (name: string) => document.getElementById("pd-" + name) as HTMLInputElement;
const type = (el: HTMLInputElement, text: string) =>
  act(() => {
    el.value = text;
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const click = (el: Element) => act(() => (el as HTMLElement).click());
const ok = () => document.querySelector<HTMLButtonElement>(".print-dialog__btn--ok")!;
const cancel = () => document.querySelector<HTMLButtonElement>(".print-dialog__btn--cancel")!;
const fire = (target: EventTarget, event: Event) =>
  act(() => {
    target.dispatchEvent(event);
  });
const submit = () => fire(dialog()!.querySelector("form")!, new Event("submit", { bubbles: true, cancelable: true }));
// What the web view does on Escape in a modal dialog.
const escape = () => fire(dialog()!, new Event("cancel", { cancelable: true }));

describe("PrinterOptionsDialog", () => {
  const config: PrinterDialogConfig = {
    title: "Print to LPT port",
    fields: [
      { name: "port", label: "Port", type: "select", defaultValue: "LPT2", options: [{ value: "LPT1", label: "LPT1" }, { value: "LPT2", label: "LPT2" }] },
      { name: "copies", label: "Copies", type: "number", min: 1, max: 99 },
      { name: "coding", label: "Coding", type: "text" },
    ],
  };

  function mount() {
    const done = { confirm: vi.fn(), cancel: vi.fn() };
    act(() => render(<PrinterOptionsDialog config={config} printerName="LPT" onConfirm={done.confirm} onCancel={done.cancel} />, root));
    return done;
  }

  it("opens modally in the frame with its title, subtitle and labelled fields, the focus in the first", () => {
    mount();
    const d = dialog()!;
    expect(d.open).toBe(true);
    expect(d.querySelector(".print-dialog__title")!.textContent).toBe("Print to LPT port");
    expect(d.querySelector(".print-dialog__subtitle")!.textContent).toBe("LPT");
    expect(document.getElementById(d.getAttribute("aria-labelledby")!)!.textContent).toBe("Print to LPT port");
    expect([...d.querySelectorAll("label.print-dialog__label")].map((l) => [l.textContent, l.getAttribute("for")])).toEqual([
      ["Port", "pd-port"],
      ["Copies", "pd-copies"],
      ["Coding", "pd-coding"],
    ]);
    expect((document.getElementById("pd-port") as HTMLSelectElement).value).toBe("LPT2");
    expect(document.activeElement).toBe(document.getElementById("pd-port"));
    expect(input("copies")).toMatchObject({ type: "number", value: "1", min: "1", max: "99" });
    expect(input("coding").value).toBe("");
    expect([cancel().textContent, ok().textContent, ok().type]).toEqual(["Cancel", "Print", "submit"]);
  });

  it("submits every field's value; a cleared number gives 0", () => {
    const done = mount();
    act(() => {
      const select = document.getElementById("pd-port") as HTMLSelectElement;
      select.value = "LPT1";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    type(input("copies"), "");
    expect(input("copies").value).toBe("");
    type(input("coding"), "a,b");
    submit();
    expect(done.confirm).toHaveBeenCalledWith({ port: "LPT1", copies: 0, coding: "a,b" });
    type(input("copies"), "4");
    click(ok());
    expect(done.confirm).toHaveBeenLastCalledWith({ port: "LPT1", copies: 4, coding: "a,b" });
    expect(done.cancel).not.toHaveBeenCalled();
  });

  it("cancels on Escape and on Cancel, and keeps the editor's keys out", () => {
    const done = mount();
    const seen = vi.fn();
    window.addEventListener("keydown", seen);
    fire(input("coding"), new KeyboardEvent("keydown", { key: "p", ctrlKey: true, bubbles: true }));
    window.removeEventListener("keydown", seen);
    expect(seen).not.toHaveBeenCalled();
    escape();
    click(cancel());
    expect(done.cancel).toHaveBeenCalledTimes(2);
    expect(done.confirm).not.toHaveBeenCalled();
  });

  it("as the ibPrint printer's dialog: copies 1 and the stored settings; closing hands the focus back", async () => {
    localStorage.setItem(IBPRINT_SETTINGS_KEY, JSON.stringify({ ibprintPath: "/opt/p", embosserName: "Box", coding: "k" }));
    const printer = new IbPrintPrinter({ ibprintPath: "quillet-print", embosserName: "Q" });
    const button = document.createElement("button");
    document.body.appendChild(button);
    button.focus();
    let answer!: Promise<unknown>;
    act(() => {
      answer = printer.getDialogConfig().then((c) => askPrinterOptions(c, printer.name));
    });
    await act(() => new Promise((r) => setTimeout(r)));
    expect(dialog()!.querySelector(".print-dialog__subtitle")!.textContent).toBe("Index Braille (ibPrint)");
    expect(["copies", "embosserName", "coding"].map((n) => input(n).value)).toEqual(["1", "Box", "k"]);
    expect(document.activeElement).toBe(input("copies"));
    submit();
    expect(await answer).toEqual({ copies: 1, embosserName: "Box", coding: "k" });
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(button);
    button.remove();
  });
});

describe("DocumentPicker", () => {
  // A (B (C, D)), E
  const tree = (): DocumentNode[] => [
    doc("a", "A", [row("text", "x")], [doc("b", "", [], [doc("c", "C", [row("text", "1"), row("text", "2")]), doc("d", "D", [])])]),
    doc("e", "E", []),
  ];

  function mount(initial: string[], documents = tree()) {
    const done = { confirm: vi.fn(), cancel: vi.fn() };
    act(() => render(<DocumentPicker documents={documents} initialIds={initial} onConfirm={done.confirm} onCancel={done.cancel} />, root));
    return done;
  }
  const states = () => boxes().map((b) => (b.indeterminate ? "mixed" : b.checked ? "on" : "off"));
  const subtitle = () => document.querySelector(".print-dialog__subtitle")!.textContent;
  const link = (text: string) => [...document.querySelectorAll(".doc-picker__link")].find((b) => b.textContent === text)!;

  it("shows the tree with names, counts and indentation, its title as the dialog's name", () => {
    mount(["c"]);
    const d = dialog()!;
    expect(d.className).toBe("print-dialog doc-picker");
    expect(document.getElementById(d.getAttribute("aria-labelledby")!)!.textContent).toBe("Select documents");
    expect([...d.querySelectorAll(".doc-picker__name")].map((n) => n.textContent)).toEqual(["A", "(unnamed)", "C", "D", "E"]);
    expect([...d.querySelectorAll(".doc-picker__count")].map((n) => n.textContent)).toEqual(["1", "", "2", "", ""]);
    expect([...d.querySelectorAll<HTMLElement>(".doc-picker__row")].map((r) => r.style.paddingLeft)).toEqual(["0px", "18px", "36px", "36px", "0px"]);
    expect(d.querySelectorAll(".doc-picker__list > .doc-picker__item > .doc-picker__group > .doc-picker__item > .doc-picker__group > .doc-picker__item")).toHaveLength(2);
    expect(subtitle()).toBe("1 of 5 selected · All / None");
    expect(document.activeElement).toBe(boxes()[0]);
  });

  it("checks whole subtrees and shows parents of part-checked subtrees as mixed", () => {
    const done = mount(["c"]);
    expect(states()).toEqual(["mixed", "mixed", "on", "off", "off"]);
    click(boxes()[1]!); // B: mixed → its whole subtree
    expect(states()).toEqual(["mixed", "on", "on", "on", "off"]);
    click(boxes()[0]!); // A: mixed → everything under it
    expect(states()).toEqual(["on", "on", "on", "on", "off"]);
    click(boxes()[3]!); // uncheck D
    expect(states()).toEqual(["mixed", "mixed", "on", "off", "off"]);
    click(boxes()[0]!);
    click(boxes()[0]!); // on, then off with the subtree
    expect(states()).toEqual(["off", "off", "off", "off", "off"]);
    click(boxes()[4]!);
    click(boxes()[2]!);
    expect(subtitle()).toBe("2 of 5 selected · All / None");
    click(ok());
    expect(done.confirm).toHaveBeenCalledWith(["c", "e"]);
  });

  it("All checks everything; None empties the set and disables OK", () => {
    const done = mount(["e"]);
    click(link("All"));
    expect(states()).toEqual(["on", "on", "on", "on", "on"]);
    click(link("None"));
    expect(states()).toEqual(["off", "off", "off", "off", "off"]);
    expect(ok().disabled).toBe(true);
    submit();
    expect(done.confirm).not.toHaveBeenCalled();
    expect(subtitle()).toBe("0 of 5 selected · All / None");
  });

  it("drops ids of documents that are gone", () => {
    const done = mount(["gone", "d", "b"]);
    expect(subtitle()).toBe("2 of 5 selected · All / None");
    click(ok());
    expect(done.confirm).toHaveBeenCalledWith(["b", "d"]);
    act(() => render(null, root));
    mount(["gone"]);
    expect(ok().disabled).toBe(true);
  });

  it("cancels on Escape", () => {
    const done = mount(["a"]);
    escape();
    expect(done.cancel).toHaveBeenCalledOnce();
  });
});

describe("pickDocuments", () => {
  it("opens the real picker on the page and leaves nothing behind", async () => {
    let result!: Promise<string[] | null>;
    act(() => {
      result = pickDocuments([doc("a", "A", [row("text", "x")]), doc("b", "B", [row("text", "y")]), doc("c", "C", [])], ["a"]);
    });
    click(boxes()[2]!);
    click(ok());
    expect(await result).toEqual(["a", "c"]);
    expect(dialog()).toBeNull();
  });
});

function boxes() {
  return [...document.querySelectorAll<HTMLInputElement>(".doc-picker__list input[type=checkbox]")];
}
