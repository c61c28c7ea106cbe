// The Home tab: file, edit, rows, type and insert commands, each button an
// action of the actions table.
import { useComputed } from "@preact/signals";
import { memo } from "preact/compat";
import { bookStore, rowSelection } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { defineMessage, formatDescriptor, formatMessage, type MessageDescriptor } from "../i18n";
import type { ActionContext } from "./actions";
import { changeRowType, currentRowType } from "./rowCommands";
import { ActionButton, RibbonGroup, RibbonSelect, type SelectOption } from "./ribbonWidgets";
import type { TabProps } from "./ribbonTabs";
import { uiState } from "./uiState";

const QUICK_TYPES: { type: string; label: MessageDescriptor }[] = [
  { type: "text", label: defineMessage("module.text", "Text") },
  { type: "heading1", label: defineMessage("ribbon.home.h1", "H1") },
  { type: "heading2", label: defineMessage("ribbon.home.h2", "H2") },
  { type: "heading3", label: defineMessage("ribbon.home.h3", "H3") },
  { type: "math", label: defineMessage("module.math", "Math") },
];

const TYPE_GROUPS: { label: MessageDescriptor; types: string[] | null }[] = [
  { label: defineMessage("ribbon.home.typeGroup.basic", "Basic"), types: ["raw", "latex", "hr", "page-break", "source-note"] },
  {
    label: defineMessage("ribbon.home.typeGroup.science", "Science"),
    types: ["phonetics", "chemistry", "physics", "astronomy", "electronics", "statistics", "graphs", "geographic"],
  },
  { label: defineMessage("ribbon.home.typeGroup.music", "Music"), types: ["music"] },
  { label: defineMessage("ribbon.home.typeGroup.other", "Other"), types: null },
];

/** The "More types" option groups: registered modules other than the quick five, in registration order. */
function moreTypeGroups(): { label: string; options: SelectOption[] }[] {
  const quick = new Set(QUICK_TYPES.map((q) => q.type));
  const listed = new Set(TYPE_GROUPS.flatMap((g) => g.types ?? []));
  const modules = ModuleRegistry.list().filter((m) => !quick.has(m.type));
  return TYPE_GROUPS.map((g) => ({
    label: formatDescriptor(g.label),
    options: modules
      .filter((m) => (g.types ? g.types.includes(m.type) : !listed.has(m.type)))
      .map((m) => ({ value: m.type, label: m.name })),
  })).filter((g) => g.options.length > 0);
}

export function HomeTab({ host, announce }: TabProps) {
  // The pressed type follows the active row; typing in it does not change it.
  const current = useComputed<string | null>(() => {
    void bookStore.document.value;
    void rowSelection.selectedIds.value;
    void uiState.activeCell.value;
    return currentRowType();
  }).value;
  return <HomeTabBody host={host} announce={announce} current={current} />;
}

const HomeTabBody = memo(function HomeTabBody({ host, announce, current }: TabProps & { current: string | null }) {
  const modified = bookStore.modified.value;
  const groups = moreTypeGroups();
  const inMore = current !== null && groups.some((g) => g.options.some((o) => o.value === current));
  const t = (id: string, text: string) => formatMessage(id, text);
  const ctx: ActionContext = { host, announce };

  return (
    <>
      <RibbonGroup label={t("ribbon.home.file", "File")} ctx={ctx}>
        <ActionButton action="file.new" icon="new" label={t("ribbon.home.new", "New")} title={t("ribbon.home.newTitle", "New book")} />
        <ActionButton action="file.open" icon="open" label={t("ribbon.home.open", "Open")} title={t("ribbon.home.openTitle", "Open book")} />
        <ActionButton
          action="file.save"
          icon="save"
          label={t("ribbon.home.save", "Save")}
          title={modified ? t("ribbon.home.saveTitleModified", "Save book (unsaved changes)") : t("ribbon.home.saveTitle", "Save book")}
          attention={modified}
        />
        <ActionButton action="file.saveAs" icon="saveAs" label={t("ribbon.home.saveAs", "Save as")} title={t("ribbon.home.saveAsTitle", "Save book as")} />
        <ActionButton
          action="file.import"
          icon="import"
          label={t("ribbon.import", "Import")}
          title={t("ribbon.home.importTitle", "Import scanned pages or a PDF and split them into documents")}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.edit", "Edit")} ctx={ctx}>
        <ActionButton action="edit.undo" icon="undo" label={t("ribbon.home.undo", "Undo")} />
        <ActionButton action="edit.redo" icon="redo" label={t("ribbon.home.redo", "Redo")} />
        <ActionButton action="edit.cut" icon="cut" label={t("ribbon.home.cut", "Cut")} title={t("ribbon.home.cutTitle", "Cut rows")} />
        <ActionButton action="edit.copy" icon="copy" label={t("ribbon.home.copy", "Copy")} title={t("ribbon.home.copyTitle", "Copy rows")} />
        <ActionButton action="edit.paste" icon="paste" label={t("ribbon.home.paste", "Paste")} title={t("ribbon.home.pasteTitle", "Paste rows")} />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.rows", "Rows")} ctx={ctx}>
        <ActionButton action="rows.insertAbove" icon="insertAbove" label={t("ribbon.home.insertAbove", "Insert above")} title={t("ribbon.home.insertAboveTitle", "Insert a row above")} />
        <ActionButton action="rows.insertBelow" icon="insertBelow" label={t("ribbon.home.insertBelow", "Insert below")} title={t("ribbon.home.insertBelowTitle", "Insert a row below")} />
        <ActionButton action="rows.delete" icon="deleteRow" label={t("ribbon.home.deleteRow", "Delete row")} title={t("ribbon.home.deleteRowTitle", "Delete the row(s)")} />
        <ActionButton action="rows.moveUp" icon="moveUp" label={t("ribbon.home.up", "Up")} title={t("ribbon.home.upTitle", "Move the row(s) up")} />
        <ActionButton action="rows.moveDown" icon="moveDown" label={t("ribbon.home.down", "Down")} title={t("ribbon.home.downTitle", "Move the row(s) down")} />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.type", "Type")} ctx={ctx}>
        {QUICK_TYPES.map((q) => (
          <ActionButton
            key={q.type}
            action={"rowType." + q.type}
            label={formatDescriptor(q.label)}
            title={formatMessage("ribbon.home.typeRow", "{type} row", { type: rowTypeDisplayName(q.type) })}
            pressed={current === q.type}
          />
        ))}
        <RibbonSelect
          label={t("ribbon.home.moreTypes", "More types")}
          title={t("ribbon.home.moreTypesTitle", "Other row types (raw Braille, science, music, …)")}
          value={inMore ? current! : ""}
          options={[{ value: "", label: t("common.choose", "Choose…") }]}
          groups={groups}
          onChange={(value) => value !== "" && changeRowType(value, announce)}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.insert", "Insert")} ctx={ctx}>
        <ActionButton action="insert.pageBreak" icon="pageBreak" label={t("ribbon.home.pageBreak", "Page break")} title={t("ribbon.home.pageBreakTitle", "Page break after this row")} />
        <ActionButton action="insert.symbol" icon="symbol" label={t("ribbon.home.symbol", "Symbol")} title={t("ribbon.home.symbolTitle", "Insert a symbol or Braille control")} />
      </RibbonGroup>
    </>
  );
});
