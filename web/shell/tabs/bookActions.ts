// The Book tab's commands, in the actions table: the documents, the exports on
// the documents the export scope names at the moment one is pressed, the run
// of the active document's archetype and the printers.
import { bookStore } from "../../book";
import { actionRegistry, currentExportRequest, selectDocumentsForExport, type ActionContext, type EditorAction } from "../../editor";
import type { Printer } from "../../host";
import { defineMessage, type MessageDescriptor } from "../../i18n";
import { runArchetype } from "../../import";
import { brfExportSpec, bundleExportSpec, embossWith, exportPdf, htmlExportSpec, pefExportSpec, runExport, type ExportSpec } from "../../output";
import { panelRegistry } from "../../panels";
import { showPanel } from "../panelCommands";
import { addDocumentCommand, deleteDocumentCommand } from "./documentCommands";
import { runButtonState } from "./ProcessSourceGroup";

/** A printer's button hands its printer along with the host and announce. */
export interface PrinterContext extends ActionContext {
  printer: Printer;
}

export const PROPERTIES_PANEL = "properties";

function exportAction(id: string, label: MessageDescriptor, exportOf: (ctx: ActionContext) => ExportSpec): EditorAction {
  return { id, label, perform: (ctx) => void runExport(ctx.host, ctx.announce, exportOf(ctx), currentExportRequest()) };
}

const BOOK_ACTIONS: readonly EditorAction[] = [
  {
    id: "document.new",
    label: defineMessage("ribbon.book.newTitle", "New document after the current one"),
    perform: ({ announce }) => addDocumentCommand(announce, false),
  },
  {
    id: "document.newSub",
    label: defineMessage("ribbon.book.subDocTitle", "New sub-document of the current one"),
    perform: ({ announce }) => addDocumentCommand(announce, true),
  },
  {
    id: "document.delete",
    label: defineMessage("ribbon.book.deleteTitle", "Delete the current document"),
    // A message box that cannot be shown leaves the document as it is.
    perform: ({ host, announce }) => deleteDocumentCommand(host, announce).catch((error) => console.error("delete document failed", error)),
  },
  {
    id: "archetype.run",
    label: defineMessage("ribbon.book.runAction", "Run the active document's archetype"),
    perform: ({ host, announce }) => void runArchetype(host, announce, bookStore.activeNode.id),
    // Follows the tree and which document is active.
    enabled: () => {
      void bookStore.book.value;
      void bookStore.activeDocId.value;
      return runButtonState(bookStore.activeNode).enabled;
    },
  },
  {
    id: "export.chooseDocuments",
    label: defineMessage("ribbon.book.changeTitle", "Change the selected documents"),
    perform: ({ announce }) => void selectDocumentsForExport(announce),
  },
  {
    id: "export.pdf",
    label: defineMessage("ribbon.book.pdfTitle", "Braille PDF (dots with letters underneath)"),
    perform: ({ host, announce }) => void exportPdf(host, announce, currentExportRequest()),
  },
  exportAction("export.brf", defineMessage("ribbon.book.brfTitle", "Braille Ready Format — ASCII table in Properties → Print & emboss"), brfExportSpec),
  exportAction("export.pef", defineMessage("ribbon.book.pefTitle", "Portable Embosser Format"), pefExportSpec),
  exportAction("export.html", defineMessage("ribbon.book.htmlTitle", "Accessible HTML"), htmlExportSpec),
  exportAction(
    "export.bundle",
    defineMessage("ribbon.book.bundleTitle", "ZIP with the PDF and NC files for the embossing machine (X flip in Properties → Print & emboss)"),
    ({ host }) => bundleExportSpec(host),
  ),
  {
    id: "emboss.properties",
    label: defineMessage("ribbon.book.printPropertiesTitle", "ASCII table, NC options and page layout (Properties panel)"),
    perform: ({ announce }) => showPanel(PROPERTIES_PANEL, announce),
    enabled: () => panelRegistry.has(PROPERTIES_PANEL),
  },
];

const EMBOSS_ACTION: EditorAction<PrinterContext> = {
  id: "emboss.send",
  label: defineMessage("ribbon.book.emboss", "Emboss"),
  perform: ({ host, announce, printer }) => void embossWith(host, announce, printer, currentExportRequest()),
};

// Registered with the tab's module, so the tab never draws a button whose action is missing.
for (const action of [...BOOK_ACTIONS, EMBOSS_ACTION]) actionRegistry.register(action);
