// The Czech catalogue, combined from one module per namespace or small group
// of namespaces. Each part is a function, so that an English start only parses
// the table and never builds it (see ../load.ts).
import type { Catalogue } from "../catalogues";
import announce from "./announce";
import app from "./app";
import archetype from "./archetype";
import assistant from "./assistant";
import assistantSettings from "./assistantSettings";
import bookTab from "./bookTab";
import control from "./control";
import documents from "./documents";
import editor from "./editor";
import file from "./file";
import host from "./host";
import importing from "./import";
import modules from "./modules";
import output from "./output";
import panels from "./panels";
import panelViews from "./panelViews";
import ribbon from "./ribbon";
import symbols from "./symbols";
import viewTab from "./viewTab";

/** The parts as written, kept apart so that a test can see no id is written twice. */
export const CS_PARTS: Readonly<Record<string, () => Catalogue>> = {
  announce,
  app,
  archetype,
  assistant,
  assistantSettings,
  bookTab,
  control,
  documents,
  editor,
  file,
  host,
  import: importing,
  modules,
  output,
  panels,
  panelViews,
  ribbon,
  symbols,
  viewTab,
};

export function czechCatalogue(): Catalogue {
  return Object.assign({}, ...Object.values(CS_PARTS).map((part) => part()));
}
