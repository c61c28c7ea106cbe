// The context text sent with a request: the book, its outline, and the current
// document's rows numbered as the tools refer to them.
import type { Book, DocumentNode } from "../book";
import { walkDocuments } from "../book";
import type { ChatPart } from "../host";

export interface ContextOptions {
  rows: boolean;
  image: boolean;
  outline: boolean;
  selectedIds: ReadonlySet<string>;
}

export interface ContextImage {
  mime: string;
  data: Uint8Array;
}

export interface AssistantContext {
  /** One text part, then at most one image part. */
  parts: ChatPart[];
  rowCount: number;
}

function outlineBlock(book: Book, current: DocumentNode): string {
  const lines = ["Book outline:"];
  walkDocuments(book.documents, (node, _parent, depth) => {
    let line = "  ".repeat(depth) + "- " + node.name;
    if (node === current) line += "  (current)";
    if (node.source) line += " [image]";
    lines.push(line);
  });
  return lines.join("\n");
}

function rowsBlock(document: DocumentNode, selectedIds: ReadonlySet<string>): string {
  const rows = document.items;
  const marking = selectedIds.size > 0;
  const header = `Rows of the current document (${rows.length} rows; index in brackets${marking ? ", * = selected by the user" : ""}):`;
  if (rows.length === 0) return `${header}\n(the document has no rows yet)`;
  const lines = new Array<string>(rows.length + 1);
  lines[0] = header;
  for (let i = 0; i < rows.length; i++) {
    const row = rows[i]!;
    const mark = marking && selectedIds.has(row.id) ? "*" : " ";
    const data = row.data.includes("\n") ? row.data.replaceAll("\n", "\\n") : row.data;
    let line = `${mark}[${i}] ${row.type}: ${data}`;
    if (row.comment) line += "   // " + row.comment;
    lines[i + 1] = line;
  }
  return lines.join("\n");
}

export function buildAssistantContext(
  book: Book,
  document: DocumentNode,
  image: ContextImage | null,
  options: ContextOptions,
): AssistantContext {
  let first = `Book: "${book.name}"`;
  if (book.author) first += " by " + book.author;
  first += `\nCurrent document: "${document.name}"`;
  const blocks = [first];
  if (options.outline) blocks.push(outlineBlock(book, document));
  if (options.rows) blocks.push(rowsBlock(document, options.selectedIds));
  const attach = options.image && image !== null;
  if (attach) blocks.push("The attached image is the scanned source of the current document.");
  const parts: ChatPart[] = [{ type: "text", text: blocks.join("\n\n") }];
  if (attach) parts.push({ type: "image", mime: image.mime, data: image.data });
  return { parts, rowCount: document.items.length };
}
