// Turns a document view into braille pages. The long-lived Paginator keeps a
// row cache and hands back unchanged line and page objects, so views can skip
// redrawing by identity.
import { dataToTokens, tokensToText, type DocumentView } from "../book";
import { BLANK_CELL, type Translator } from "../braille";
import { layoutGrid, type BrailleLine, type BraillePage, type PageBlock, type PaginationResult } from "./layout";
import { rowModules, type ModuleSource } from "./registries";
import { wrapCells } from "./wrap";

interface RowCacheEntry {
  type: string;
  data: string;
  translatorId: string;
  charsPerLine: number;
  lines: BrailleLine[];
  /** The build that last met the row; older entries are dropped after a build. */
  seen?: number;
  /** The row's block when it lies whole on one page, kept to spare allocations. */
  block?: PageBlock;
}

const HEADING_LEVELS: Record<string, 1 | 2 | 3> = { heading1: 1, heading2: 2, heading3: 3 };

/** The lines of one row, reusing equal line objects of its previous lines. */
export function rowLines(
  type: string,
  data: string,
  translator: Translator,
  charsPerLine: number,
  previous: readonly BrailleLine[] | undefined,
  modules: ModuleSource = rowModules(),
): BrailleLine[] {
  const braille = modules.has(type) ? modules.get(type).getBraille(data, translator, charsPerLine) : data;
  if (braille === "") return [];
  const lines: BrailleLine[] = [];
  for (const piece of braille.split("\n")) {
    for (const chars of wrapCells(Array.from(piece), charsPerLine)) {
      const prev = previous?.[lines.length];
      lines.push(prev && sameChars(prev.chars, chars) ? prev : { chars });
    }
  }
  return lines;
}

function sameChars(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function samePage(a: BraillePage, b: BraillePage): boolean {
  if (a.footer !== b.footer || a.blocks.length !== b.blocks.length) return false;
  for (let i = 0; i < a.blocks.length; i++) {
    const x = a.blocks[i];
    const y = b.blocks[i];
    if (x.itemId !== y.itemId || x.itemType !== y.itemType || x.headingLevel !== y.headingLevel) return false;
    if (x.lines.length !== y.lines.length) return false;
    for (let j = 0; j < x.lines.length; j++) if (x.lines[j] !== y.lines[j]) return false;
  }
  return true;
}

export class Paginator {
  cache = new Map<string, RowCacheEntry>();
  prevPages: BraillePage[] = [];
  private builds = 0;

  constructor(private readonly modules?: ModuleSource) {}

  reset(): void {
    this.cache = new Map();
    this.prevPages = [];
  }

  build(doc: DocumentView, translator: Translator): PaginationResult {
    const modules = this.modules ?? rowModules();
    const hasNotes = doc.items.some((row) => row.type === "source-note");
    const { charsPerLine, bodyLines } = layoutGrid(doc.layout, hasNotes);

    const pages: BraillePage[] = [{ blocks: [] }];
    let current = pages[0];
    let used = 0;
    const newPage = () => {
      current = { blocks: [] };
      pages.push(current);
      used = 0;
    };
    const build = ++this.builds;
    const cache = this.cache;
    let seenRows = 0;

    for (const row of doc.items) {
      if (row.type === "page-break") {
        newPage();
        continue;
      }
      if (row.type === "source-note") {
        current.footer = tokensToText(dataToTokens(row.data));
        continue;
      }
      let entry = cache.get(row.id);
      if (
        !entry ||
        entry.type !== row.type ||
        entry.data !== row.data ||
        entry.translatorId !== translator.id ||
        entry.charsPerLine !== charsPerLine
      ) {
        entry = {
          type: row.type,
          data: row.data,
          translatorId: translator.id,
          charsPerLine,
          lines: rowLines(row.type, row.data, translator, charsPerLine, entry?.lines, modules),
        };
        cache.set(row.id, entry);
      }
      if (entry.seen !== build) {
        entry.seen = build;
        seenRows++;
      }

      const lines = entry.lines;
      if (lines.length === 0) continue;
      const headingLevel = HEADING_LEVELS[row.type];
      if (headingLevel !== undefined) {
        if (used > 0 && used + lines.length > bodyLines) newPage();
        current.blocks.push((entry.block ??= { itemType: row.type, itemId: row.id, headingLevel, lines }));
        used += lines.length;
        continue;
      }
      if (used + lines.length <= bodyLines) {
        current.blocks.push((entry.block ??= { itemType: row.type, itemId: row.id, lines }));
        used += lines.length;
        continue;
      }
      // Whole rows keep the cached list itself; split rows get slices.
      let start = 0;
      for (let i = 0; i < lines.length; i++) {
        if (used >= bodyLines) {
          if (i > start) current.blocks.push({ itemType: row.type, itemId: row.id, lines: lines.slice(start, i) });
          start = i;
          newPage();
        }
        used++;
      }
      const part = start === 0 ? lines : lines.slice(start);
      current.blocks.push({ itemType: row.type, itemId: row.id, lines: part });
    }
    if (cache.size > seenRows) {
      for (const [id, entry] of cache) if (entry.seen !== build) cache.delete(id);
    }

    while (pages.length > 1 && pages[pages.length - 1].blocks.length === 0) pages.pop();

    for (let k = 0; k + 1 < pages.length; k++) {
      const page = pages[k];
      const last = page.blocks[page.blocks.length - 1];
      const next = pages[k + 1].blocks[0];
      if (page.blocks.length > 1 && last.headingLevel !== undefined && next && next.headingLevel === undefined) {
        page.blocks.pop();
        pages[k + 1].blocks.unshift(last);
      }
    }

    const result = pages.map((page, i) => {
      const prev = this.prevPages[i];
      return prev && samePage(prev, page) ? prev : page;
    });
    this.prevPages = result;
    return { pages: result, charsPerLine, linesPerPage: hasNotes ? bodyLines + 1 : bodyLines };
  }
}

const shared = new WeakMap<ModuleSource, Paginator>();

/**
 * The long-lived paginator of one module source, shared by the exports and
 * the preview: the preview keeps it warm, so exporting a big book does not
 * translate its unchanged rows again.
 */
export function sharedPaginator(modules: ModuleSource = rowModules()): Paginator {
  let paginator = shared.get(modules);
  if (!paginator) shared.set(modules, (paginator = new Paginator(modules)));
  return paginator;
}

export function paginate(doc: DocumentView, translator: Translator, modules?: ModuleSource): PaginationResult {
  return sharedPaginator(modules).build(doc, translator);
}

/** A page's footer line: the note, blanks, and the page number at the right. */
export function footerCells(text: string, pageNumber: number, translator: Translator, charsPerLine: number): string[] {
  const note = Array.from(translator.translate(text));
  const number = Array.from(translator.translate(String(pageNumber)));
  const gap = Math.max(1, charsPerLine - note.length - number.length);
  return [...note, ...Array<string>(gap).fill(BLANK_CELL), ...number];
}

export type { PageBlock };
