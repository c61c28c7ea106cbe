// The Documents panel: the book's document tree with its toolbar and keys.
import { useEffect, useRef, useState } from "preact/hooks";
import type { DocumentNode, MoveDirection } from "../book";
import { runKey, shortcutOf } from "../editor";
import { formatMessage } from "../i18n";
import type { HostAdapter } from "../host";
import { activeNodeOf, type DocumentStore } from "./bookPort";
import { confirmDocumentDeletion } from "./deleteDocument";
import { DOCUMENT_TREE_KEY_SCOPE, type DocumentTreeKeys } from "./keyActions";
import { useCollapsed } from "./useCollapsed";

export interface DocumentTreeProps {
  host: HostAdapter;
  announce: (message: string) => void;
  store: DocumentStore;
  archetypeName?: (id: string) => string;
}

interface VisibleRow {
  node: DocumentNode;
  depth: number;
  parent: DocumentNode | null;
}

const docRowId = (id: string) => `doc-tree-node-${id}`;

function visibleRows(documents: DocumentNode[], collapsed: ReadonlySet<string>): VisibleRow[] {
  const out: VisibleRow[] = [];
  const walk = (list: DocumentNode[], depth: number, parent: DocumentNode | null) => {
    for (const node of list) {
      out.push({ node, depth, parent });
      if (!collapsed.has(node.id)) walk(node.children, depth + 1, node);
    }
  };
  walk(documents, 0, null);
  return out;
}


function focusRow(id: string) {
  requestAnimationFrame(() => document.getElementById(docRowId(id))?.focus());
}

const MOVE_BUTTONS: { direction: MoveDirection; glyph: string; title: () => string; label: () => string }[] = [
  {
    direction: "up",
    glyph: "▲",
    title: () => formatMessage("common.moveUp", "Move up"),
    label: () => formatMessage("common.moveUp", "Move up"),
  },
  {
    direction: "down",
    glyph: "▼",
    title: () => formatMessage("common.moveDown", "Move down"),
    label: () => formatMessage("common.moveDown", "Move down"),
  },
  {
    direction: "outdent",
    glyph: "◀",
    title: () => formatMessage("docTree.outdent", "Outdent"),
    label: () => formatMessage("docTree.outdent", "Outdent"),
  },
  {
    direction: "indent",
    glyph: "▶",
    title: () => formatMessage("docTree.indentTitle", "Indent (make sub-document of previous)"),
    label: () => formatMessage("docTree.indent", "Indent"),
  },
];

export function DocumentTree({ host, announce, store, archetypeName = (id) => id }: DocumentTreeProps) {
  const book = store.book.value;
  // Row edits publish a new view of the active document only; its row count follows.
  void store.document.value;
  const active = activeNodeOf(store);
  const activeId = active?.id ?? "";

  const [collapsed, setCollapsedFor] = useCollapsed();
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const renaming = useRef<string | null>(null);
  renaming.current = renamingId;

  const rows = visibleRows(book.documents, collapsed);

  const activate = (id: string) => {
    store.setActiveDocument(id);
    focusRow(id);
  };

  const add = (asChild: boolean) => {
    if (!activeId) return;
    const id = store.addDocument(asChild ? { parentId: activeId } : { afterId: activeId });
    if (!id) return;
    if (asChild) setCollapsedFor(activeId, false);
    store.setActiveDocument(id);
    setRenamingId(id);
    announce(formatMessage("announce.documentAdded", "Document added"));
  };

  const startRename = () => {
    if (activeId) setRenamingId(activeId);
  };

  const finishRename = (id: string, text: string | null) => {
    if (renaming.current !== id) return;
    renaming.current = null;
    setRenamingId(null);
    const name = text?.trim();
    if (name) store.renameDocument(id, name);
    requestAnimationFrame(() => {
      if (renaming.current === null) document.getElementById(docRowId(id))?.focus();
    });
  };

  const remove = () => {
    // A message box that cannot be shown leaves the document as it is.
    deleteActive().catch((error) => console.error("delete document failed", error));
  };

  const deleteActive = async () => {
    if (!active) return;
    const name = active.name;
    if (!(await confirmDocumentDeletion(host, active))) return;
    if (!store.deleteDocument(active.id)) return;
    announce(formatMessage("announce.documentDeleted", "Deleted: {name}", { name }));
    const now = activeNodeOf(store);
    if (now) focusRow(now.id);
  };

  const move = (direction: MoveDirection) => {
    if (!active) return;
    let newParent: string | null = null;
    if (direction === "indent") {
      const row = rows.find((r) => r.node.id === active.id);
      const siblings = row?.parent ? row.parent.children : book.documents;
      const index = siblings.findIndex((n) => n.id === active.id);
      newParent = index > 0 ? siblings[index - 1].id : null;
    }
    if (!store.moveDocument(active.id, direction)) return;
    if (newParent) setCollapsedFor(newParent, false);
    announce(
      formatMessage("docTree.moved", "Moved {direction, select, up {up} down {down} indent {in} other {out}}", { direction }),
    );
    focusRow(active.id);
  };

  const onTreeKeyDown = (event: KeyboardEvent) => {
    if (renaming.current !== null || !active) return;
    const index = rows.findIndex((r) => r.node.id === active.id);
    const row = rows[index];
    if (!row) return;
    const tree: DocumentTreeKeys = { rename: startRename, remove };
    if (runKey(DOCUMENT_TREE_KEY_SCOPE, event, { typing: false, field: false }, tree)) return;
    // The arrows move through the tree and open and close its branches.
    const hasChildren = row.node.children.length > 0;
    const isCollapsed = collapsed.has(row.node.id);
    switch (event.key) {
      case "ArrowDown":
        if (index + 1 < rows.length) activate(rows[index + 1].node.id);
        break;
      case "ArrowUp":
        if (index > 0) activate(rows[index - 1].node.id);
        break;
      case "ArrowRight":
        if (hasChildren && isCollapsed) setCollapsedFor(row.node.id, false);
        else if (hasChildren) activate(row.node.children[0].id);
        break;
      case "ArrowLeft":
        if (hasChildren && !isCollapsed) setCollapsedFor(row.node.id, true);
        else if (row.parent) activate(row.parent.id);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <div class="doc-tree">
      <div class="doc-tree__toolbar" role="toolbar" aria-label={formatMessage("docTree.actions", "Document actions")}>
        <button
          type="button"
          title={formatMessage("docTree.newTitle", "New document (after current)")}
          aria-label={formatMessage("docTree.new", "New document")}
          onClick={() => add(false)}
        >
          ＋
        </button>
        <button
          type="button"
          title={formatMessage("docTree.newSub", "New sub-document")}
          aria-label={formatMessage("docTree.newSub", "New sub-document")}
          onClick={() => add(true)}
        >
          ＋↳
        </button>
        <button
          type="button"
          title={formatMessage("docTree.renameTitle", "Rename ({key})", { key: shortcutOf("documents.rename") ?? "" })}
          aria-label={formatMessage("docTree.rename", "Rename document")}
          onClick={startRename}
        >
          ✎
        </button>
        <button
          type="button"
          title={formatMessage("docTree.deleteTitle", "Delete ({key})", { key: shortcutOf("documents.delete") ?? "" })}
          aria-label={formatMessage("docTree.delete", "Delete document")}
          onClick={remove}
        >
          🗑
        </button>
        <span class="doc-tree__spacer" />
        {MOVE_BUTTONS.map((b) => (
          <button
            key={b.direction}
            type="button"
            title={b.title()}
            aria-label={b.label()}
            disabled={!activeId || !store.canMoveDocument(activeId, b.direction)}
            onClick={() => move(b.direction)}
          >
            {b.glyph}
          </button>
        ))}
      </div>
      <div class="doc-tree__list" role="tree" aria-label={formatMessage("docTree.list", "Book documents")} onKeyDown={onTreeKeyDown}>
        {rows.map(({ node, depth }) => (
          <DocumentRow
            key={node.id}
            node={node}
            depth={depth}
            active={node.id === activeId}
            expanded={!collapsed.has(node.id)}
            renaming={renamingId === node.id}
            archetypeName={archetypeName}
            onToggle={() => setCollapsedFor(node.id, !collapsed.has(node.id))}
            onActivate={() => store.setActiveDocument(node.id)}
            onRename={() => setRenamingId(node.id)}
            onFinishRename={(text) => finishRename(node.id, text)}
          />
        ))}
      </div>
    </div>
  );
}

interface DocumentRowProps {
  node: DocumentNode;
  depth: number;
  active: boolean;
  expanded: boolean;
  renaming: boolean;
  archetypeName: (id: string) => string;
  onToggle: () => void;
  onActivate: () => void;
  onRename: () => void;
  onFinishRename: (text: string | null) => void;
}

function DocumentRow({ node, depth, active, expanded, renaming, archetypeName, onToggle, onActivate, onRename, onFinishRename }: DocumentRowProps) {
  const hasChildren = node.children.length > 0;
  const unnamed = node.name === "";
  return (
    <div
      id={docRowId(node.id)}
      class={`doc-tree__row${active ? " doc-tree__row--active" : ""}`}
      role="treeitem"
      aria-selected={active}
      aria-expanded={hasChildren ? expanded : undefined}
      aria-level={depth + 1}
      tabIndex={active ? 0 : -1}
      title={node.name}
      style={{ paddingLeft: `${8 + 14 * depth}px` }}
      onClick={onActivate}
      onDblClick={onRename}
    >
      <span
        class="doc-tree__twisty"
        aria-hidden="true"
        onClick={(e) => {
          if (!hasChildren) return;
          e.stopPropagation();
          onToggle();
        }}
      >
        {hasChildren ? (expanded ? "▾" : "▸") : ""}
      </span>
      {renaming ? (
        <RenameField
          name={node.name}
          label={formatMessage("docTree.name", "Document name")}
          class="doc-tree__rename"
          onFinish={onFinishRename}
        />
      ) : (
        <>
          <span class={`doc-tree__name${unnamed ? " doc-tree__name--unnamed" : ""}`}>
            {unnamed ? formatMessage("docTree.unnamed", "(unnamed)") : node.name}
          </span>
          {node.source && (
            <span
              class="doc-tree__badge"
              title={formatMessage("docTree.hasSource", "Has source image")}
              aria-label={formatMessage("docTree.hasSource", "Has source image")}
            >
              🖼
            </span>
          )}
          {node.archetypeId && (
            <span
              class="doc-tree__badge"
              title={formatMessage("docTree.archetype", "Archetype: {name}", { name: archetypeName(node.archetypeId) })}
              aria-label={formatMessage("docTree.archetype", "Archetype: {name}", { name: archetypeName(node.archetypeId) })}
            >
              ⚙
            </span>
          )}
          {node.items.length > 0 && (
            <span
              class="doc-tree__count"
              aria-label={formatMessage("props.rowCount", "{count, plural, one {# row} other {# rows}}", { count: node.items.length })}
            >
              {node.items.length}
            </span>
          )}
        </>
      )}
    </div>
  );
}

/**
 * A name being edited in place: focused with its text selected; Enter or
 * leaving it finishes with the text, Escape with null. It finishes once.
 */
export function RenameField(props: { name: string; label: string; class: string; onFinish: (text: string | null) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  const finish = (text: string | null) => {
    if (finished.current) return;
    finished.current = true;
    props.onFinish(text);
  };
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  return (
    <input
      ref={input}
      class={props.class}
      type="text"
      defaultValue={props.name}
      aria-label={props.label}
      onClick={(e) => e.stopPropagation()}
      onDblClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        // The list around it and the editor never see the field's keys.
        e.stopPropagation();
        if (e.key === "Enter") {
          e.preventDefault();
          finish(e.currentTarget.value);
        } else if (e.key === "Escape") {
          e.preventDefault();
          finish(null);
        }
      }}
      onBlur={(e) => finish(e.currentTarget.value)}
    />
  );
}
