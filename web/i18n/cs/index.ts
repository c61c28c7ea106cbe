// The Czech catalogue, combined from one module per namespace or small group
// of namespaces. Each part is a function, so that an English start only parses
// the table and never builds it (see ../load.ts).
import type { Catalogue } from "../catalogues";
import announce from "./announce";
import app from "./app";
import archetype from "./archetype";
import control from "./control";
import documents from "./documents";
import editor from "./editor";
import file from "./file";
import host from "./host";
import modules from "./modules";
import output from "./output";
import panels from "./panels";
import ribbon from "./ribbon";
import symbols from "./symbols";

/** The parts as written, kept apart so that a test can see no id is written twice. */
export const CS_PARTS: Readonly<Record<string, () => Catalogue>> = {
  announce,
  app,
  archetype,
  control,
  documents,
  editor,
  file,
  host,
  modules,
  output,
  panels,
  ribbon,
  symbols,
};

export function czechCatalogue(): Catalogue {
  return Object.assign({}, ...Object.values(CS_PARTS).map((part) => part()));
}
