// The Structure panel: the active document's headings and page breaks, following
// the editor's focus and jumping to a row.
import { useMemo, useState } from "preact/hooks";
import { runKey } from "../editor";
import { formatMessage } from "../i18n";
import type { DocumentStore } from "./bookPort";
import { jumpToRow, useCurrentRow } from "./gridFocus";
import { OUTLINE_KEY_SCOPE, type OutlineKeys } from "./keyActions";
import { buildOutline, countHeadings, currentOutlineNode, type OutlineNode } from "./outline";
import { useCollapsed } from "./useCollapsed";

export interface StructureViewProps {
  announce: (message: string) => void;
  store: DocumentStore;
}

const outlineRowId = (rowId: string) => `outline-node-${rowId}`;

interface VisibleNode {
  node: OutlineNode;
  depth: number;
  parent: OutlineNode | null;
}

function visibleNodes(nodes: readonly OutlineNode[], collapsed: ReadonlySet<string>): VisibleNode[] {
  const out: VisibleNode[] = [];
  const walk = (list: readonly OutlineNode[], depth: number, parent: OutlineNode | null) => {
    for (const node of list) {
      out.push({ node, depth, parent });
      if (!collapsed.has(node.rowId)) walk(node.children, depth + 1, node);
    }
  };
  walk(nodes, 0, null);
  return out;
}

export function StructureView({ announce, store }: StructureViewProps) {
  const view = store.document.value;
  const outline = useMemo(() => buildOutline(view.items), [view]);
  const [collapsed, setCollapsedFor] = useCollapsed();
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const currentRowId = useCurrentRow();
  const currentIndex = currentRowId === null ? -1 : view.items.findIndex((r) => r.id === currentRowId);
  const current = currentOutlineNode(outline, currentIndex);
  const visible = visibleNodes(outline, collapsed);
  const focused = visible.find((v) => v.node.rowId === focusedId) ?? null;
  const tabStop = focused?.node ?? (current && visible.some((v) => v.node === current) ? current : null) ?? visible[0]?.node ?? null;

  const summary = formatMessage(
    "outline.summary",
    "{rows, plural, one {# row} other {# rows}} · {headings, plural, one {# heading} other {# headings}}",
    { rows: view.items.length, headings: countHeadings(outline) },
  );

  const focusNode = (node: OutlineNode) => {
    setFocusedId(node.rowId);
    requestAnimationFrame(() => document.getElementById(outlineRowId(node.rowId))?.focus());
  };

  const jump = (node: OutlineNode) => {
    if (jumpToRow(node.rowId)) announce(formatMessage("outline.jumped", "Jumped to {label}", { label: node.label }));
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const from = focused ?? visible.find((v) => v.node === current) ?? visible.find((v) => v.node === tabStop) ?? null;
    if (!from) return;
    const outlineKeys: OutlineKeys = { jump: () => jump(from.node) };
    if (runKey(OUTLINE_KEY_SCOPE, event, { typing: false, field: false }, outlineKeys)) return;
    // The arrows move through the outline and open and close its headings.
    const index = visible.indexOf(from);
    const hasChildren = from.node.children.length > 0;
    const isCollapsed = collapsed.has(from.node.rowId);
    switch (event.key) {
      case "ArrowDown":
        if (index + 1 < visible.length) focusNode(visible[index + 1].node);
        break;
      case "ArrowUp":
        if (index > 0) focusNode(visible[index - 1].node);
        break;
      case "ArrowRight":
        if (hasChildren && isCollapsed) setCollapsedFor(from.node.rowId, false);
        else if (hasChildren) focusNode(from.node.children[0]);
        break;
      case "ArrowLeft":
        if (hasChildren && !isCollapsed) setCollapsedFor(from.node.rowId, true);
        else if (from.parent) focusNode(from.parent);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <div class="outline">
      <div class="outline__summary">{summary}</div>
      {outline.length === 0 ? (
        <div class="outline__empty">
          {formatMessage("outline.empty", "No headings or page breaks yet. Add a Heading row to build the structure.")}
        </div>
      ) : (
        <div class="outline__list" role="tree" aria-label={formatMessage("outline.label", "Document structure")} onKeyDown={onKeyDown}>
          {visible.map(({ node, depth }) => {
            const hasChildren = node.children.length > 0;
            const expanded = !collapsed.has(node.rowId);
            const isCurrent = node === current;
            const kindClass = node.kind === "page" ? "outline__row--page" : `outline__row--heading outline__row--heading${node.level}`;
            const tooltip =
              node.rowCount > 0
                ? formatMessage("outline.rowWithCount", "Row {row} · {count, plural, one {# row} other {# rows}}", {
                    row: node.index + 1,
                    count: node.rowCount,
                  })
                : formatMessage("outline.row", "Row {row}", { row: node.index + 1 });
            return (
              <div
                key={node.rowId}
                id={outlineRowId(node.rowId)}
                class={`outline__row ${kindClass}${isCurrent ? " outline__row--current" : ""}`}
                role="treeitem"
                aria-level={depth + 1}
                aria-expanded={hasChildren ? expanded : undefined}
                aria-current={isCurrent ? "location" : undefined}
                aria-selected={node === tabStop}
                // The count beside the label says what it counts.
                aria-label={
                  node.rowCount > 0
                    ? formatMessage("outline.nodeWithCount", "{label}, {count, plural, one {# row} other {# rows}}", {
                        label: node.label,
                        count: node.rowCount,
                      })
                    : node.label
                }
                tabIndex={node === tabStop ? 0 : -1}
                title={tooltip}
                style={{ paddingLeft: `${8 + 14 * depth}px` }}
                onFocus={() => setFocusedId(node.rowId)}
                onClick={() => {
                  setFocusedId(node.rowId);
                  jump(node);
                }}
              >
                <span
                  class="outline__twisty"
                  aria-hidden="true"
                  onClick={(e) => {
                    if (!hasChildren) return;
                    e.stopPropagation();
                    setCollapsedFor(node.rowId, expanded);
                  }}
                >
                  {hasChildren ? (expanded ? "▾" : "▸") : ""}
                </span>
                <span class="outline__label">{node.label}</span>
                {node.rowCount > 0 && <span class="outline__count">{node.rowCount}</span>}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
