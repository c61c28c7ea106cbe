// The panels' command keys, in the actions table: the shortcuts dialog lists
// them, a section per panel, and the toolbars' tooltips show them. Each view
// hears its own keys and hands the action what it needs of the view: the
// document, outline node, page or tab it is at. Moving through a view with the
// arrows, Home, End and the page keys stays the view's own.
import { actionRegistry, type EditorAction } from "../editor";
import { defineMessage } from "../i18n";
// The Source panel's keys come first; its own module registers them.
import "./sourceActions";

/** The Documents tree that heard the key, acting on its active document. */
export interface DocumentTreeKeys {
  rename(): void;
  remove(): void;
}

/** The Structure outline that heard the key, at its focused (else current) node. */
export interface OutlineKeys {
  jump(): void;
}

/** The Pages list that heard the key, at its focused (else current) page. */
export interface PageListKeys {
  openPage(): void;
}

/** The dock tab that heard the key. */
export interface PanelTabKeys {
  close(): void;
}

/** The dock that heard the key, unfolded by the user in a window too small for it. */
export interface DockKeys {
  fold(): void;
}

export const DOCUMENT_TREE_KEY_SCOPE = "documents";
export const OUTLINE_KEY_SCOPE = "structure";
export const PAGES_KEY_SCOPE = "pages";
export const PANEL_TAB_KEY_SCOPE = "panelTab";
export const DOCK_KEY_SCOPE = "dock";

const documents = defineMessage("panel.documents", "Documents");

const DOCUMENT_TREE_ACTIONS: readonly EditorAction<DocumentTreeKeys>[] = [
  {
    id: "documents.rename",
    label: defineMessage("docTree.rename", "Rename document"),
    shortcut: "F2",
    keyScope: DOCUMENT_TREE_KEY_SCOPE,
    shortcutGroup: documents,
    matches: (e) => e.key === "F2",
    perform: (tree) => tree.rename(),
  },
  {
    id: "documents.delete",
    label: defineMessage("docTree.delete", "Delete document"),
    shortcut: "Del",
    keyScope: DOCUMENT_TREE_KEY_SCOPE,
    shortcutGroup: documents,
    matches: (e) => e.key === "Delete",
    perform: (tree) => tree.remove(),
  },
  {
    id: "documents.toEditor",
    label: defineMessage("docTree.toEditor", "Go to the document's rows in the editor"),
    shortcut: "Enter",
    keyScope: DOCUMENT_TREE_KEY_SCOPE,
    shortcutGroup: documents,
    matches: (e) => e.key === "Enter",
    perform: () => document.getElementById("editor-main")?.focus(),
  },
];

const OUTLINE_ACTIONS: readonly EditorAction<OutlineKeys>[] = [
  {
    id: "structure.jump",
    label: defineMessage("outline.jumpKey", "Go to the heading's or page break's row"),
    shortcut: "Enter / Space",
    keyScope: OUTLINE_KEY_SCOPE,
    shortcutGroup: defineMessage("panel.structure", "Structure"),
    matches: (e) => e.key === "Enter" || e.key === " ",
    perform: (outline) => outline.jump(),
  },
];

const PAGES_ACTIONS: readonly EditorAction<PageListKeys>[] = [
  {
    id: "pages.open",
    label: defineMessage("pages.openKey", "Go to the page's first row in the editor"),
    shortcut: "Enter / Space",
    keyScope: PAGES_KEY_SCOPE,
    shortcutGroup: defineMessage("panel.preview", "Pages"),
    matches: (e) => e.key === "Enter" || e.key === " ",
    perform: (list) => list.openPage(),
  },
];

const panels = defineMessage("ribbon.view.panels", "Panels");

const DOCK_TAB_ACTIONS: readonly EditorAction<PanelTabKeys>[] = [
  {
    id: "panels.closeTab",
    label: defineMessage("panel.closeKey", "Close the panel whose tab has the focus"),
    shortcut: "Del",
    keyScope: PANEL_TAB_KEY_SCOPE,
    shortcutGroup: panels,
    matches: (e) => e.key === "Delete",
    perform: (tab) => tab.close(),
  },
];

const DOCK_ACTIONS: readonly EditorAction<DockKeys>[] = [
  {
    id: "panels.fold",
    label: defineMessage("panel.foldKey", "Fold the panels unfolded in a small window back to their strip"),
    shortcut: "Esc",
    keyScope: DOCK_KEY_SCOPE,
    shortcutGroup: panels,
    matches: (e) => e.key === "Escape" && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey,
    perform: (dock) => dock.fold(),
  },
];

// Registered with the views' modules, so a view never hears a key whose action is missing.
for (const action of [...DOCUMENT_TREE_ACTIONS, ...OUTLINE_ACTIONS, ...PAGES_ACTIONS, ...DOCK_TAB_ACTIONS, ...DOCK_ACTIONS]) actionRegistry.register(action);
