// The Czech catalogue against the sources: every message the front-end formats
// (read from the call sites, plus the ids that the control catalogue and the
// palettes build at run time) must have a Czech entry with the same arguments,
// and every Czech entry must parse and follow the catalogue's conventions.
import { parse, TYPE, type MessageFormatElement } from "@formatjs/icu-messageformat-parser";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { CONTROL_CODES, controlCatalogue } from "../braille";
import { SPECIAL_PALETTES, TAB_PALETTES } from "../editor/testing";
import { catalogues, formatMessage, loadCatalogue, localeSetting, type MessageDescriptor, type MessageValues } from "../i18n";
import { scanSources, type FoundMessage } from "./messageScan.testing";

function paletteTitles(): MessageDescriptor[] {
  const groups = [...Object.values(TAB_PALETTES), ...Object.values(SPECIAL_PALETTES)].flat();
  return groups.flatMap((g) => [g.caption, ...g.buttons.flatMap((b) => (typeof b.title === "string" ? [] : [b.title]))]);
}

// Files that build message ids at run time, with the data that lists every id they build.
const COMPUTED: Record<string, () => MessageDescriptor[]> = {
  "braille/modules/controls.ts": () => CONTROL_CODES.flatMap((id) => [controlCatalogue[id].label, controlCatalogue[id].description]),
  "editor/paletteData.ts": paletteTitles,
};

// Exceptions to the four Czech plural categories, by id and argument (none now).
const PLURAL_EXCEPTIONS: Record<string, string[]> = {};
const CZECH_PLURAL = ["one", "few", "many", "other"];

const root = fileURLToPath(new URL("..", import.meta.url));
const scanned = scanSources(root);
const messages: FoundMessage[] = [
  ...scanned.messages,
  ...Object.entries(COMPUTED).flatMap(([file, list]) =>
    list().map((d) => ({ id: d.id, defaultMessage: d.defaultMessage, where: file })),
  ),
];
const byId = new Map<string, FoundMessage[]>();
for (const m of messages) byId.set(m.id, [...(byId.get(m.id) ?? []), m]);
const englishOf = (id: string) => byId.get(id)?.[0]?.defaultMessage;

/** Argument name → its kind; a select's kind lists its keys, as the branches must stay the same. */
function argumentsOf(elements: MessageFormatElement[], out: Record<string, string> = {}): Record<string, string> {
  for (const element of elements) {
    if (element.type === TYPE.argument) out[element.value] = "simple";
    else if (element.type === TYPE.number || element.type === TYPE.date || element.type === TYPE.time) out[element.value] = TYPE[element.type];
    else if (element.type === TYPE.plural) out[element.value] = element.pluralType === "ordinal" ? "selectordinal" : "plural";
    else if (element.type === TYPE.select) out[element.value] = `select ${Object.keys(element.options).sort().join(" ")}`;
    else if (element.type === TYPE.tag) out[`<${element.value}>`] = "tag";
    if ("options" in element) for (const option of Object.values(element.options)) argumentsOf(option.value, out);
    if (element.type === TYPE.tag) argumentsOf(element.children, out);
  }
  return out;
}

function sameArguments(a: Record<string, string>, b: Record<string, string>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => a[k] === b[k]);
}

/** The plural arguments of a message with their categories, in the order written. */
function plurals(elements: MessageFormatElement[], out: [string, string[]][] = []): [string, string[]][] {
  for (const element of elements) {
    if (element.type === TYPE.plural) out.push([element.value, Object.keys(element.options)]);
    if ("options" in element) for (const option of Object.values(element.options)) plurals(option.value, out);
  }
  return out;
}

const parseIcu = (text: string) => parse(text, { requiresOtherClause: true });

beforeAll(() => loadCatalogue("cs"));

describe("message ids in the sources", () => {
  it("are literal at every call site, or built by a file the check lists", () => {
    const unknown = scanned.open.filter((site) => !Object.hasOwn(COMPUTED, site.where.replace(/:\d+$/, "")));
    expect(unknown, "a computed id: make it literal, or list where its ids come from in COMPUTED").toEqual([]);
    expect(messages.length).toBeGreaterThan(1000);
  });

  it("carry one English text each", () => {
    const twice = [...byId].filter(([, found]) => new Set(found.map((m) => m.defaultMessage)).size > 1).map(([id, found]) => ({
      id,
      texts: found.map((m) => `${m.where}: ${m.defaultMessage}`),
    }));
    expect(twice).toEqual([]);
  });

  it("each have a Czech entry with the English arguments", () => {
    const cs = catalogues.cs;
    const missing = [...byId.keys()].filter((id) => !Object.hasOwn(cs, id));
    const differing = [...byId.keys()]
      .filter((id) => Object.hasOwn(cs, id))
      .map((id) => ({ id, english: argumentsOf(parseIcu(englishOf(id)!)), czech: argumentsOf(parseIcu(cs[id]!)) }))
      .filter(({ english, czech }) => !sameArguments(english, czech));
    expect({ missing, differing }).toEqual({ missing: [], differing: [] });
  });
});

describe("the Czech catalogue", () => {
  const entries = () => Object.entries(catalogues.cs);

  it("is loaded", () => {
    expect(entries().length).toBeGreaterThan(1000);
  });

  it("parses every entry as ICU", () => {
    const broken = entries().flatMap(([id, text]) => {
      try {
        parseIcu(text);
        return [];
      } catch (error) {
        return [`${id}: ${String(error)}`];
      }
    });
    expect(broken).toEqual([]);
  });

  it("gives every plural the four Czech categories, in order", () => {
    const wrong = entries().flatMap(([id, text]) =>
      plurals(parseIcu(text))
        .filter(([name, keys]) => keys.join(" ") !== (PLURAL_EXCEPTIONS[id]?.includes(name) ? "one other" : CZECH_PLURAL.join(" ")))
        .map(([name, keys]) => `${id} {${name}}: ${keys.join(" ")}`),
    );
    expect(wrong).toEqual([]);
  });

  // "z" and "s" become "ze" and "se" before some numbers and words ("ze 3",
  // "ze Zadání") and not before others, which a message cannot tell: such
  // texts are worded without the preposition before the value.
  it("puts no bare \"z\" or \"s\" before a value", () => {
    const wrong = entries()
      .filter(([, text]) => /(^|[^\p{L}])[zsZS] [#{]/u.test(text))
      .map(([id]) => id);
    expect(wrong).toEqual([]);
  });

  it("uses Czech quotation marks, the ellipsis character and the English line breaks", () => {
    const lines = (text: string) => text.split("\n").length;
    const wrong = entries()
      .filter(([id, text]) => text.includes('"') || text.includes("...") || (englishOf(id) !== undefined && lines(englishOf(id)!) !== lines(text)))
      .map(([id]) => id);
    expect(wrong).toEqual([]);
  });
});

function inCzech<T>(run: () => T): T {
  localeSetting.set("cs");
  try {
    return run();
  } finally {
    localeSetting.set("auto");
  }
}

describe("Czech texts as shown", () => {
  it.each<[string, MessageValues, string]>([
    ["announce.copied", { count: 1 }, "Zkopírováno: 1 řádek"],
    ["announce.copied", { count: 3 }, "Zkopírováno: 3 řádky"],
    ["announce.copied", { count: 5 }, "Zkopírováno: 5 řádků"],
    ["announce.copied", { count: 0 }, "Zkopírováno: 0 řádků"],
    ["announce.copied", { count: 1.5 }, "Zkopírováno: 1,5 řádku"],
    ["outline.summary", { rows: 22, headings: 2 }, "22 řádků · 2 nadpisy"],
    ["props.rowCount", { count: 1 }, "1 řádek"],
    ["props.rowCount", { count: 3 }, "3 řádky"],
    ["props.rowCount", { count: 5 }, "5 řádků"],
    ["props.rowCount", { count: 0 }, "0 řádků"],
    ["pages.count", { count: 2 }, "2 stránky"],
    ["import.created", { documents: 3, pages: 3 }, "Vytvořeny 3 dokumenty (3 stránky)"],
    ["import.created", { documents: 1, pages: 1 }, "Vytvořen 1 dokument (1 stránka)"],
    ["import.created", { documents: 7, pages: 5 }, "Vytvořeno 7 dokumentů (5 stránek)"],
    ["import.pageTasks", { count: 1 }, "1 úloha"],
    ["import.pageTasks", { count: 3 }, "3 úlohy"],
    ["import.pageTasks", { count: 5 }, "5 úloh"],
    ["docPicker.count", { selected: 2, total: 3 }, "Vybráno 2 (celkem 3)"],
    ["docPicker.unnamed", {}, "(bez názvu)"],
    ["settings.language.auto", { name: "Čeština" }, "Podle systému (Čeština)"],
    ["panel.dockLabel", { side: "right" }, "Pravé panely"],
    ["panel.dockLabel", { side: "left" }, "Levé panely"],
    ["panel.announce.moved", { title: "Zdroj", side: "left" }, "Panel Zdroj přesunut doleva"],
    ["docTree.moved", { direction: "indent" }, "Přesunuto dovnitř"],
    ["docTree.moved", { direction: "outdent" }, "Přesunuto ven"],
    ["book.deleteDocument", { name: "Kapitola 1" }, "Smazat „Kapitola 1“? Tuto akci nelze vrátit."],
    ["document.defaultName", { n: 3 }, "Dokument 3"],
    ["translator.cs", {}, "Český braille"],
    ["control.CapitalLetter.label", {}, "Velké písmeno"],
    ["control.CapitalLetter.description", {}, "Označí následující písmeno jako velké. Braille: bod 6."],
    // A note is named by the letter its chip and its palette button show.
    ["control.MusicNoteB4.label", {}, "Čtvrťová nota B"],
    ["music.noteTitle", { note: "B", duration: "Čtvrťová" }, "Čtvrťová nota B"],
    ["html.footer", {}, "Exportováno z Quilletu"],
    ["app.editorLabel", {}, "Editor Quillet"],
    ["layout.editing", {}, "Psaní"],
    ["panel.preview", {}, "Stránky"],
    // The assistant's counts, and a plural beside a select that quotes a name.
    ["assistant.changeCount", { count: 3 }, "3 změny"],
    ["assistant.appliedDocuments", { count: 5 }, "Vytvořeno 5 dokumentů (vrátíte pomocí Ctrl+Z)"],
    ["proposal.op.replace", { count: 2, index: 4, newCount: 3 }, "Nahradit 2 řádky od pozice 4, nových: 3"],
    ["assistantSettings.connected", { count: 2, state: "found", model: "m1" }, "Připojeno — k dispozici jsou 2 modely, „m1“ mezi nimi je."],
    ["assistantSettings.connected", { count: 5, state: "missing", model: "m1" }, "Připojeno — k dispozici je 5 modelů; „m1“ v seznamu není (přesto může fungovat)."],
    ["assistantSettings.connected", { count: 1, state: "unknown", model: "" }, "Připojeno — k dispozici je 1 model."],
  ])("%s with %j reads %s", (id, values, text) => {
    // A placeholder default for an id whose call site is not built yet: the entry must answer.
    expect(inCzech(() => formatMessage(id, englishOf(id) ?? "(no call site)", values))).toBe(text);
  });

  it("names the Book tab's Print button in the shortcuts dialog as the ribbon reads", () => {
    const czech = (id: string) => inCzech(() => formatMessage(id, englishOf(id)!));
    const button = `${czech("ribbon.tab.book")} → ${czech("ribbon.book.print")}`;
    expect(button).toBe("Kniha → Tisk");
    expect(czech("shortcuts.print")).toContain(button);
  });
});
