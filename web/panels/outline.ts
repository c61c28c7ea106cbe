// The structure outline of one document: headings nested by level, page breaks
// at the top level, and the ordinary rows counted under the node before them.
import { dataToText, type Row } from "../book";
import { formatMessage } from "../i18n";

export interface OutlineNode {
  rowId: string;
  kind: "heading" | "page";
  /** 1 to 3 for headings, 0 for pages. */
  level: number;
  label: string;
  /** Position of the row in the document's rows, from 0. */
  index: number;
  rowCount: number;
  children: OutlineNode[];
}

const HEADING_LEVELS: Record<string, number> = { heading1: 1, heading2: 2, heading3: 3 };

export function buildOutline(rows: readonly Row[]): OutlineNode[] {
  const root: OutlineNode = { rowId: "", kind: "heading", level: 0, label: "", index: -1, rowCount: 0, children: [] };
  const stack: OutlineNode[] = [root];
  let current = root;
  let page = 1;
  rows.forEach((row, index) => {
    const level = Object.hasOwn(HEADING_LEVELS, row.type) ? HEADING_LEVELS[row.type] : undefined;
    if (level !== undefined) {
      const text = dataToText(row.data).trim();
      const label = text || formatMessage("outline.emptyHeading", "(empty heading)");
      const node: OutlineNode = { rowId: row.id, kind: "heading", level, label, index, rowCount: 0, children: [] };
      while (stack.length > 1 && stack[stack.length - 1].level >= level) stack.pop();
      stack[stack.length - 1].children.push(node);
      stack.push(node);
      current = node;
    } else if (row.type === "page-break") {
      page += 1;
      const label = formatMessage("editor.pageLabel", "Page {page}", { page });
      const node: OutlineNode = { rowId: row.id, kind: "page", level: 0, label, index, rowCount: 0, children: [] };
      stack.length = 1;
      root.children.push(node);
      current = node;
    } else {
      current.rowCount += 1;
    }
  });
  return root.children;
}

/** Every node, depth first. */
function flattenOutline(nodes: readonly OutlineNode[]): OutlineNode[] {
  const out: OutlineNode[] = [];
  const walk = (list: readonly OutlineNode[]) => {
    for (const node of list) {
      out.push(node);
      walk(node.children);
    }
  };
  walk(nodes);
  return out;
}

/** The node with the greatest row index not after the given row index, or null. */
export function currentOutlineNode(nodes: readonly OutlineNode[], rowIndex: number): OutlineNode | null {
  if (rowIndex < 0) return null;
  let best: OutlineNode | null = null;
  for (const node of flattenOutline(nodes)) {
    if (node.index <= rowIndex && (best === null || node.index > best.index)) best = node;
  }
  return best;
}

export function countHeadings(nodes: readonly OutlineNode[]): number {
  return flattenOutline(nodes).filter((n) => n.kind === "heading").length;
}
