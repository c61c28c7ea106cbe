import { defineMessage, formatDescriptor, type MessageDescriptor } from "../../i18n";
import { Registry } from "../registry";
import type { RowModule, RowModuleInfo } from "./types";

/** Row type id → its localised name. */
const ROW_TYPE_NAMES: Readonly<Record<string, MessageDescriptor>> = Object.freeze({
  raw: defineMessage("module.raw", "Raw Braille"),
  text: defineMessage("module.text", "Text"),
  latex: defineMessage("module.latex", "LaTeX"),
  hr: defineMessage("module.hr", "Horizontal Rule"),
  "page-break": defineMessage("module.pageBreak", "Page Break"),
  heading1: defineMessage("module.heading1", "Heading 1"),
  heading2: defineMessage("module.heading2", "Heading 2"),
  heading3: defineMessage("module.heading3", "Heading 3"),
  "source-note": defineMessage("module.sourceNote", "Source Note"),
  math: defineMessage("module.math", "Math"),
  phonetics: defineMessage("module.phonetics", "Phonetics"),
  chemistry: defineMessage("module.chemistry", "Chemistry"),
  computer: defineMessage("module.computer", "Computer"),
  programming: defineMessage("module.programming", "Programming"),
  physics: defineMessage("module.physics", "Physics"),
  logic: defineMessage("module.logic", "Logic"),
  chess: defineMessage("module.chess", "Chess"),
  astronomy: defineMessage("module.astronomy", "Astronomy"),
  electronics: defineMessage("module.electronics", "Electronics"),
  graphs: defineMessage("module.graphs", "Graphs"),
  statistics: defineMessage("module.statistics", "Statistics"),
  geographic: defineMessage("module.geographic", "Geographic"),
  religious: defineMessage("module.religious", "Religious"),
  calendar: defineMessage("module.calendar", "Calendar"),
  music: defineMessage("module.music", "Music"),
});

/** Row-type modules by type, in registration order; its list names them in the current language. */
export class RowModuleRegistry {
  private readonly modules = new Registry<RowModule, never>([], { missing: "Module not found: ", idOf: (m) => m.type });

  /** A second module of a type replaces the first and keeps its place. */
  register(module: RowModule): void {
    this.modules.register(module);
  }

  get(type: string): RowModule {
    return this.modules.get(type);
  }

  has(type: string): boolean {
    return this.modules.has(type);
  }

  list(): RowModuleInfo[] {
    return this.modules.list().map((m) => ({
      type: m.type,
      displayName: m.displayName,
      name: rowTypeDisplayName(m),
      ribbonTab: m.ribbonTab,
    }));
  }
}

/** The one registry of the front-end, filled at start-up. */
export const ModuleRegistry = new RowModuleRegistry();

/** Localised name of a row type (by id or module). */
export function rowTypeDisplayName(typeOrModule: string | RowModule): string {
  const type = typeof typeOrModule === "string" ? typeOrModule : typeOrModule.type;
  const descriptor = Object.hasOwn(ROW_TYPE_NAMES, type) ? ROW_TYPE_NAMES[type] : undefined;
  if (descriptor !== undefined) return formatDescriptor(descriptor);
  if (typeof typeOrModule !== "string") return typeOrModule.displayName;
  return ModuleRegistry.has(type) ? ModuleRegistry.get(type).displayName : type;
}
