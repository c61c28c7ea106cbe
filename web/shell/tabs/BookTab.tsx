// The Book tab: the documents of the book, the archetype run of the active
// one, what export, print and emboss work on, the exports and the printers.
import { useState } from "preact/hooks";
import { bookStore } from "../../book";
import { ActionButton, RibbonGroup, RibbonSelect, selectDocumentsForExport, uiState, type TabProps } from "../../editor";
import type { Printer } from "../../host";
import { formatMessage } from "../../i18n";
import { panelLayout, panelRegistry } from "../../panels";
import { PROPERTIES_PANEL, type PrinterContext } from "./bookActions";
import { ProcessSourceGroup } from "./ProcessSourceGroup";

export function BookTab({ host, announce }: TabProps) {
  // The tab follows the book, the active document's view and the panel layout.
  void bookStore.book.value;
  void bookStore.document.value;
  void panelLayout.layout.value;
  const ctx = { host, announce };
  const t = (id: string, text: string) => formatMessage(id, text);

  return (
    <>
      <RibbonGroup label={t("ribbon.book.documents", "Documents")} ctx={ctx}>
        <ActionButton
          action="document.new"
          icon="doc"
          label={t("ribbon.book.new", "New")}
          title={t("ribbon.book.newTitle", "New document after the current one")}
        />
        <ActionButton
          action="document.newSub"
          icon="subDoc"
          label={t("ribbon.book.subDoc", "Sub-doc")}
          title={t("ribbon.book.subDocTitle", "New sub-document of the current one")}
        />
        <ActionButton
          action="document.delete"
          icon="trash"
          label={t("common.delete", "Delete")}
          title={t("ribbon.book.deleteTitle", "Delete the current document")}
        />
        <ActionButton
          action="file.import"
          icon="import"
          label={t("ribbon.import", "Import")}
          title={t("ribbon.book.importTitle", "Load scanned pages or a PDF, mark the exercises and create documents")}
        />
      </RibbonGroup>
      <ProcessSourceGroup host={host} announce={announce} />
      <ExportGroup host={host} announce={announce} />
      <RibbonGroup label={t("ribbon.book.emboss", "Emboss")} ctx={ctx}>
        {host.printers.map((printer) => (
          <PrinterButton key={printer.name} printer={printer} host={host} announce={announce} />
        ))}
        <PrintPropertiesButton />
      </RibbonGroup>
    </>
  );
}

function ExportGroup({ host, announce }: TabProps) {
  const scope = uiState.exportScope.value;
  // Re-rendering puts the scope select back on the scope when the picker was cancelled.
  const [, setPickerRuns] = useState(0);
  const t = (id: string, text: string) => formatMessage(id, text);
  const pick = () => void selectDocumentsForExport(announce).finally(() => setPickerRuns((n) => n + 1));
  const ctx = { host, announce };
  const selectionLabel =
    scope.kind === "selection" && scope.ids.length > 0
      ? formatMessage("scope.selectionCount", "Selected documents ({count})…", { count: scope.ids.length })
      : t("scope.selection", "Selected documents…");

  return (
    <RibbonGroup label={t("ribbon.book.export", "Export")} ctx={ctx}>
      <RibbonSelect
        wide
        label={t("ribbon.book.scope", "What to export")}
        title={t("ribbon.book.scopeTitle", "Which documents export, print and emboss work on")}
        value={scope.kind}
        options={[
          { value: "book", label: t("scope.book", "Whole book") },
          { value: "current", label: t("scope.current", "Current document") },
          { value: "selection", label: selectionLabel },
        ]}
        onChange={(kind) => {
          if (kind === "selection") pick();
          else if (kind === "book" || kind === "current") uiState.setExportScope({ kind });
        }}
      />
      {scope.kind === "selection" && (
        <ActionButton
          action="export.chooseDocuments"
          icon="documents"
          label={t("ribbon.book.change", "Change")}
          title={t("ribbon.book.changeTitle", "Change the selected documents")}
        />
      )}
      <ActionButton
        action="file.print"
        icon="print"
        label={t("ribbon.book.print", "Print")}
        title={t("ribbon.book.printTitle", "Print the rows (text and Braille) on paper")}
      />
      <ActionButton action="export.pdf" icon="pdf" label="PDF" title={t("ribbon.book.pdfTitle", "Braille PDF (dots with letters underneath)")} />
      <ActionButton
        action="export.brf"
        icon="file"
        label="BRF"
        title={t("ribbon.book.brfTitle", "Braille Ready Format — ASCII table in Properties → Print & emboss")}
      />
      <ActionButton action="export.pef" icon="file" label="PEF" title={t("ribbon.book.pefTitle", "Portable Embosser Format")} />
      <ActionButton action="export.html" icon="html" label="HTML" title={t("ribbon.book.htmlTitle", "Accessible HTML")} />
      <ActionButton
        action="export.bundle"
        icon="bundle"
        label={t("ribbon.book.bundle", "Emboss bundle")}
        title={t("ribbon.book.bundleTitle", "ZIP with the PDF and NC files for the embossing machine (X flip in Properties → Print & emboss)")}
      />
    </RibbonGroup>
  );
}

function PrinterButton({ printer, host, announce }: TabProps & { printer: Printer }) {
  const ctx: PrinterContext = { host, announce, printer };
  return (
    <ActionButton
      action="emboss.send"
      ctx={ctx}
      icon="printer"
      label={printer.name}
      title={formatMessage("ribbon.book.sendTo", "Send to {printer}", { printer: printer.name })}
    />
  );
}

function PrintPropertiesButton() {
  // A registration reconciles the layout, so this follows the panel's arrival too.
  void panelLayout.layout.value;
  const available = panelRegistry.has(PROPERTIES_PANEL);
  return (
    <ActionButton
      action="emboss.properties"
      icon="properties"
      label={formatMessage("ribbon.book.printProperties", "Print & emboss…")}
      title={
        available
          ? formatMessage("ribbon.book.printPropertiesTitle", "ASCII table, NC options and page layout (Properties panel)")
          : formatMessage("ribbon.book.printPropertiesMissing", "The Properties panel is not available")
      }
      pressed={available && panelLayout.isOpen(PROPERTIES_PANEL)}
    />
  );
}
