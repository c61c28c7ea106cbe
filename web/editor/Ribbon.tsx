// The command bar above the editor: tabs, the Home tab and the contextual palettes.
import type { ComponentType } from "preact";
import { useComputed } from "@preact/signals";
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { bookStore, rowSelection } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { defineMessage, formatDescriptor, formatMessage, type MessageDescriptor } from "../i18n";
import type { Announce, HostAdapter } from "../host";
import { newBookCommand, openBookCommand, saveBookCommand } from "./fileCommands";
import { openImport } from "./grid";
import { Icon } from "./icons";
import { activeRowType, ChemistryPalette, MathPalette, MusicPalette, PhoneticsPalette, SpecialPalette } from "./palettes";
import { displayedTab, followEditing, shownTabs } from "./ribbonRules";
import {
  canMoveRows,
  changeRowType,
  copySelection,
  currentRowType,
  cutSelection,
  deleteRows,
  hasRowTargets,
  insertPageBreak,
  insertRow,
  moveRows,
  pasteAtSelection,
  targetRowIds,
} from "./rowCommands";
import { RibbonButton, RibbonGroup, RibbonSelect, RibbonTabButton, type SelectOption } from "./ribbonWidgets";
import { uiState } from "./uiState";

export interface TabProps {
  host: HostAdapter;
  announce: Announce;
}

interface RibbonTabDef {
  id: string;
  label: MessageDescriptor;
  contextual: boolean;
  content: ComponentType<TabProps> | null;
}

export const RIBBON_TABS: RibbonTabDef[] = [
  { id: "home", label: defineMessage("ribbon.tab.home", "Home"), contextual: false, content: HomeTab },
  { id: "book", label: defineMessage("ribbon.tab.book", "Book"), contextual: false, content: null },
  { id: "view", label: defineMessage("ribbon.tab.view", "View"), contextual: false, content: null },
  { id: "math", label: defineMessage("ribbon.tab.math", "Math"), contextual: true, content: MathPalette },
  { id: "fonetics", label: defineMessage("ribbon.tab.phonetics", "Phonetics"), contextual: true, content: PhoneticsPalette },
  { id: "chemistry", label: defineMessage("ribbon.tab.chemistry", "Chemistry"), contextual: true, content: ChemistryPalette },
  { id: "music", label: defineMessage("ribbon.tab.music", "Music"), contextual: true, content: MusicPalette },
  { id: "special", label: defineMessage("ribbon.tab.symbols", "Symbols"), contextual: true, content: SpecialPalette },
];

/** Lets the Book and View tabs plug their content in. */
export function setRibbonTabContent(id: string, content: ComponentType<TabProps> | null): void {
  const tab = RIBBON_TABS.find((t) => t.id === id);
  if (tab) tab.content = content;
}

function contextualTabOfActiveRow(): string | undefined {
  const type = activeRowType();
  if (!type || !ModuleRegistry.has(type)) return undefined;
  return ModuleRegistry.get(type).ribbonTab;
}

export function Ribbon({ host, announce }: TabProps) {
  const contextual = contextualTabOfActiveRow();
  const editing = uiState.editingCell.value;
  const selected = uiState.activeTab.value;
  const collapsed = uiState.ribbonCollapsed.value;
  const tabs = shownTabs(contextual);
  const shown = displayedTab(selected, contextual);
  const panel = useRef<HTMLDivElement>(null);
  const strip = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const next = followEditing(uiState.activeTab.peek(), editing, contextual);
    if (next !== uiState.activeTab.peek()) uiState.setTab(next);
  }, [editing, contextual]);

  useLayoutEffect(() => {
    const el = panel.current;
    if (!el) return;
    const measure = () => {
      el.classList.remove("ribbon__panel--compact");
      if (el.scrollWidth > el.clientWidth + 1) el.classList.add("ribbon__panel--compact");
    };
    measure();
    const parent = el.parentElement;
    if (!parent || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(parent);
    return () => observer.disconnect();
  }, [shown, collapsed]);

  const labelOf = (id: string) => {
    if (id === "special") {
      const type = activeRowType();
      if (type) return rowTypeDisplayName(type);
    }
    const def = RIBBON_TABS.find((t) => t.id === id)!;
    return formatDescriptor(def.label);
  };

  const choose = (id: string) => {
    uiState.setTab(id);
    if (uiState.ribbonCollapsed.peek()) uiState.toggleRibbonCollapsed();
  };

  const onStripKey = (e: KeyboardEvent) => {
    if (e.key !== "ArrowRight" && e.key !== "ArrowLeft") return;
    e.preventDefault();
    const i = tabs.indexOf(shown);
    const next = tabs[(i + (e.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length]!;
    uiState.setTab(next);
    requestAnimationFrame(() => strip.current?.querySelector<HTMLElement>(`#ribbon-tab-${next}`)?.focus());
  };

  const def = RIBBON_TABS.find((t) => t.id === shown)!;
  const Content = def.content;
  const collapseText = collapsed
    ? formatMessage("ribbon.expand", "Expand the ribbon")
    : formatMessage("ribbon.collapse", "Collapse the ribbon");
  return (
    <div
      class={collapsed ? "ribbon ribbon--collapsed" : "ribbon"}
      role="toolbar"
      aria-label={formatMessage("ribbon.label", "Ribbon")}
      onMouseDown={(e) => {
        const target = e.target as HTMLElement;
        if (!target.closest("input, select, textarea")) e.preventDefault();
      }}
    >
      <div
        ref={strip}
        class="ribbon__tabs"
        role="tablist"
        aria-label={formatMessage("ribbon.tabsLabel", "Ribbon tabs")}
        onKeyDown={onStripKey}
        onDblClick={() => uiState.toggleRibbonCollapsed()}
      >
        {tabs.map((id) => (
          <RibbonTabButton
            key={id}
            id={id}
            label={labelOf(id)}
            activeTab={shown}
            contextual={RIBBON_TABS.find((t) => t.id === id)!.contextual}
            onSelect={choose}
          />
        ))}
        <span class="ribbon__spacer" />
        <button
          type="button"
          class="ribbon__toggle"
          aria-label={collapseText}
          title={`${collapseText} (Ctrl+F1)`}
          aria-expanded={!collapsed}
          onClick={() => uiState.toggleRibbonCollapsed()}
          onDblClick={(e) => e.stopPropagation()}
        >
          <Icon name={collapsed ? "expand" : "collapse"} />
        </button>
      </div>
      {!collapsed && (
        <div
          ref={panel}
          id={`ribbon-panel-${shown}`}
          role="tabpanel"
          aria-labelledby={`ribbon-tab-${shown}`}
          class="ribbon__panel ribbon__panel--active"
        >
          {Content && <Content key={shown} host={host} announce={announce} />}
        </div>
      )}
    </div>
  );
}

const QUICK_TYPES: { type: string; label: MessageDescriptor; shortcut: string }[] = [
  { type: "text", label: defineMessage("module.text", "Text"), shortcut: "Ctrl+0" },
  { type: "heading1", label: defineMessage("ribbon.home.h1", "H1"), shortcut: "Ctrl+1" },
  { type: "heading2", label: defineMessage("ribbon.home.h2", "H2"), shortcut: "Ctrl+2" },
  { type: "heading3", label: defineMessage("ribbon.home.h3", "H3"), shortcut: "Ctrl+3" },
  { type: "math", label: defineMessage("module.math", "Math"), shortcut: "Ctrl+M" },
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
export function moreTypeGroups(): { label: string; options: SelectOption[] }[] {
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

/** What the Home tab's enabled and pressed states follow. */
interface HomeState {
  targets: boolean;
  current: string | null;
  canDelete: boolean;
  canUp: boolean;
  canDown: boolean;
}

export function HomeTab({ host, announce }: TabProps) {
  // Typing in a row changes none of these: the tab is rendered again only when one changes.
  const state = useComputed<HomeState>(() => {
    void bookStore.document.value;
    void rowSelection.selectedIds.value;
    void uiState.activeCell.value;
    return {
      targets: hasRowTargets(),
      current: currentRowType(),
      canDelete: targetRowIds().length > 0,
      canUp: canMoveRows("up"),
      canDown: canMoveRows("down"),
    };
  }).value;
  return <HomeTabBody host={host} announce={announce} {...state} />;
}

const HomeTabBody = memo(function HomeTabBody({ host, announce, targets, current, canDelete, canUp, canDown }: TabProps & HomeState) {
  const modified = bookStore.modified.value;
  const groups = moreTypeGroups();
  const inMore = current !== null && groups.some((g) => g.options.some((o) => o.value === current));
  const t = (id: string, text: string) => formatMessage(id, text);

  return (
    <>
      <RibbonGroup label={t("ribbon.home.file", "File")}>
        <RibbonButton icon="new" label={t("ribbon.home.new", "New")} title={t("ribbon.home.newTitle", "New book")} shortcut="Ctrl+N" onClick={() => void newBookCommand(host, announce)} />
        <RibbonButton icon="open" label={t("ribbon.home.open", "Open")} title={t("ribbon.home.openTitle", "Open book")} shortcut="Ctrl+O" onClick={() => void openBookCommand(host, announce)} />
        <RibbonButton
          icon="save"
          label={t("ribbon.home.save", "Save")}
          title={modified ? t("ribbon.home.saveTitleModified", "Save book (unsaved changes)") : t("ribbon.home.saveTitle", "Save book")}
          attention={modified}
          shortcut="Ctrl+S"
          onClick={() => void saveBookCommand(host, announce)}
        />
        <RibbonButton icon="saveAs" label={t("ribbon.home.saveAs", "Save as")} title={t("ribbon.home.saveAsTitle", "Save book as")} shortcut="Ctrl+Shift+S" onClick={() => void saveBookCommand(host, announce, true)} />
        <RibbonButton
          icon="import"
          label={t("ribbon.import", "Import")}
          title={t("ribbon.home.importTitle", "Import scanned pages or a PDF and split them into documents")}
          onClick={openImport}
        />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.edit", "Edit")}>
        <RibbonButton
          icon="undo"
          label={t("ribbon.home.undo", "Undo")}
          shortcut="Ctrl+Z"
          disabled={!bookStore.canUndo.value && !uiState.editingCell.value}
          onClick={() => {
            // An open text edit becomes the step that this undo takes back.
            uiState.exitEdit("none");
            bookStore.undo();
            announce(t("announce.undone", "Undone"));
          }}
        />
        <RibbonButton
          icon="redo"
          label={t("ribbon.home.redo", "Redo")}
          shortcut="Ctrl+Y"
          disabled={!bookStore.canRedo.value}
          onClick={() => {
            uiState.exitEdit("none");
            bookStore.redo();
            announce(t("announce.redone", "Redone"));
          }}
        />
        <RibbonButton icon="cut" label={t("ribbon.home.cut", "Cut")} title={t("ribbon.home.cutTitle", "Cut rows")} shortcut="Ctrl+X" onClick={() => cutSelection(host, announce)} />
        <RibbonButton icon="copy" label={t("ribbon.home.copy", "Copy")} title={t("ribbon.home.copyTitle", "Copy rows")} shortcut="Ctrl+C" onClick={() => copySelection(host, announce)} />
        <RibbonButton icon="paste" label={t("ribbon.home.paste", "Paste")} title={t("ribbon.home.pasteTitle", "Paste rows")} shortcut="Ctrl+V" onClick={() => void pasteAtSelection(host, announce)} />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.rows", "Rows")}>
        <RibbonButton icon="insertAbove" label={t("ribbon.home.insertAbove", "Insert above")} title={t("ribbon.home.insertAboveTitle", "Insert a row above")} disabled={!targets} onClick={() => insertRow("above", announce)} />
        <RibbonButton icon="insertBelow" label={t("ribbon.home.insertBelow", "Insert below")} title={t("ribbon.home.insertBelowTitle", "Insert a row below")} shortcut="Insert" disabled={!targets} onClick={() => insertRow("below", announce)} />
        <RibbonButton icon="deleteRow" label={t("ribbon.home.deleteRow", "Delete row")} title={t("ribbon.home.deleteRowTitle", "Delete the row(s)")} shortcut="Ctrl+Delete" disabled={!canDelete} onClick={() => deleteRows(announce)} />
        <RibbonButton icon="moveUp" label={t("ribbon.home.up", "Up")} title={t("ribbon.home.upTitle", "Move the row(s) up")} shortcut="Ctrl+↑" disabled={!canUp} onClick={() => moveRows("up", announce)} />
        <RibbonButton icon="moveDown" label={t("ribbon.home.down", "Down")} title={t("ribbon.home.downTitle", "Move the row(s) down")} shortcut="Ctrl+↓" disabled={!canDown} onClick={() => moveRows("down", announce)} />
      </RibbonGroup>
      <RibbonGroup label={t("ribbon.home.type", "Type")}>
        {QUICK_TYPES.map((q) => (
          <RibbonButton
            key={q.type}
            label={formatDescriptor(q.label)}
            title={formatMessage("ribbon.home.typeRow", "{type} row", { type: rowTypeDisplayName(q.type) })}
            shortcut={q.shortcut}
            disabled={!targets}
            pressed={current === q.type}
            onClick={() => changeRowType(q.type, announce)}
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
      <RibbonGroup label={t("ribbon.home.insert", "Insert")}>
        <RibbonButton icon="pageBreak" label={t("ribbon.home.pageBreak", "Page break")} title={t("ribbon.home.pageBreakTitle", "Page break after this row")} shortcut="Ctrl+Enter" disabled={!targets} onClick={() => insertPageBreak(announce)} />
        <RibbonButton
          icon="symbol"
          label={t("ribbon.home.symbol", "Symbol")}
          title={t("ribbon.home.symbolTitle", "Insert a symbol or Braille control")}
          shortcut="Ctrl+Space"
          disabled={uiState.editorAPI.value === null}
          onClick={() => uiState.openPalette()}
        />
      </RibbonGroup>
    </>
  );
});
