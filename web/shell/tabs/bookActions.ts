// The Book tab's exports, in the actions table: each runs on the documents
// the export scope names at the moment it is pressed.
import { actionRegistry, currentExportRequest, type ActionContext, type EditorAction } from "../../editor";
import { defineMessage, type MessageDescriptor } from "../../i18n";
import { brfExportSpec, bundleExportSpec, exportPdf, htmlExportSpec, pefExportSpec, runExport, type ExportSpec } from "../../output";

function exportAction(id: string, label: MessageDescriptor, spec: (ctx: ActionContext) => ExportSpec): EditorAction {
  return { id, label, perform: (ctx) => void runExport(ctx.host, ctx.announce, spec(ctx), currentExportRequest()) };
}

const BOOK_ACTIONS: readonly EditorAction[] = [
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
];

// Registered with the tab's module, so the tab never draws a button whose action is missing.
for (const action of BOOK_ACTIONS) actionRegistry.register(action);
