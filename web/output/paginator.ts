// Turns a document view into braille pages. The long-lived Paginator keeps a
// row cache and hands back unchanged line and page objects, so views can skip
// redrawing by identity. It also keeps the rows and the placement of its last
// build, so that after an edit it places again only the rows the edit moves.
import type { DocumentView, Row } from "../book";
import { BLANK_CELL, type Translator } from "../braille";
import { cellsInto } from "./cellDrawing";
import { layoutGrid, type BrailleLine, type BraillePage, type PaginationResult } from "./layout";
import { rowModules, type ModuleSource } from "./registries";
import { finishPages, flowPages, lastPageBefore, type FlowPage, type RowLines } from "./pageFlow";
import { wrapCells } from "./wrap";

interface RowCacheEntry extends RowLines {
  type: string;
  data: string;
  translatorId: string;
  charsPerLine: number;
  /** The build that last met the row; entries of rows gone are dropped after a build. */
  seen?: number;
}

/** The previous build, for the next one to start from. */
interface Memo {
  translatorId: string;
  charsPerLine: number;
  bodyLines: number;
  /** The rows as they were: a command may change a row object in place. */
  ids: string[];
  types: string[];
  datas: string[];
  notes: number;
  flow: FlowPage[];
  pages: BraillePage[];
}

// Scratch for the cells of one piece: wrapping copies what it keeps.
const scratch: string[] = [];

/** The lines of one row, reusing equal line objects of its previous lines. */
function rowLines(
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
    for (const chars of wrapCells(scratch, charsPerLine, cellsInto(scratch, piece))) {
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

function countNotes(types: readonly string[], from = 0, to = types.length): number {
  let n = 0;
  for (let i = from; i < to; i++) if (types[i] === "source-note") n++;
  return n;
}

/** Replaces `arr[from, from + removed)` by `values`, in place when the lengths agree. */
function spliceIn<T>(arr: T[], from: number, removed: number, values: T[]): T[] {
  if (removed === values.length) {
    for (let i = 0; i < values.length; i++) arr[from + i] = values[i];
    return arr;
  }
  return arr.slice(0, from).concat(values, arr.slice(from + removed));
}

export class Paginator {
  cache = new Map<string, RowCacheEntry>();
  prevPages: BraillePage[] = [];
  private builds = 0;
  private memo: Memo | undefined;

  constructor(private readonly modules?: ModuleSource) {}

  reset(): void {
    this.cache = new Map();
    this.prevPages = [];
    this.memo = undefined;
  }

  build(doc: DocumentView, translator: Translator): PaginationResult {
    const modules = this.modules ?? rowModules();
    const items = doc.items;
    const n = items.length;
    // Taken now, given back only by a build that succeeds: a module that
    // throws halfway must not leave a half-updated memo for the next build.
    const memo = this.memo;
    this.memo = undefined;

    // The rows between an unchanged start and an unchanged end are the edit.
    const m = memo ? memo.ids.length : 0;
    let p = 0;
    let s = 0;
    if (memo) {
      const same = (row: Row, j: number) =>
        row.type === memo.types[j] && row.data === memo.datas[j] && (row.id === memo.ids[j] || row.type === "page-break");
      const both = Math.min(n, m);
      while (p < both && same(items[p], p)) p++;
      while (s < both - p && same(items[n - 1 - s], m - 1 - s)) s++;
    }
    const window = items.slice(p, n - s);
    const windowTypes = window.map((r) => r.type);
    const notes = (memo ? memo.notes - countNotes(memo.types, p, m - s) : 0) + countNotes(windowTypes);
    const hasNotes = notes > 0;
    const { charsPerLine, bodyLines } = layoutGrid(doc.layout, hasNotes);

    const stamp = ++this.builds;
    const cache = this.cache;
    let seenRows = 0;
    const linesOf = (row: Row): RowCacheEntry => {
      const entry = this.entry(row, translator, charsPerLine, modules);
      if (entry.seen !== stamp) {
        entry.seen = stamp;
        seenRows++;
      }
      return entry;
    };

    const resumable =
      memo !== undefined && memo.translatorId === translator.id && memo.charsPerLine === charsPerLine && memo.bodyLines === bodyLines;
    let flow: FlowPage[];
    if (resumable) {
      const restart = lastPageBefore(memo.flow, p);
      flow = flowPages(items, bodyLines, linesOf, memo.flow.slice(0, restart), memo.flow[restart], {
        from: n - s,
        shift: n - m,
        pages: memo.flow,
      });
      // Every row of the edit was placed again: an old one not met is gone.
      for (let j = p; j < m - s; j++) {
        const entry = cache.get(memo.ids[j]);
        if (entry && entry.seen !== stamp) cache.delete(memo.ids[j]);
      }
    } else {
      flow = flowPages(items, bodyLines, linesOf, [], undefined, undefined);
      if (cache.size > seenRows) {
        for (const [id, entry] of cache) if (entry.seen !== stamp) cache.delete(id);
      }
    }

    // The old placement tells which pages are unchanged only when the previous result is its own.
    const known = resumable && this.prevPages === memo.pages;
    const pages = finishPages(flow, known ? memo.flow : [], this.prevPages);
    this.prevPages = pages;

    this.memo = {
      translatorId: translator.id,
      charsPerLine,
      bodyLines,
      ids: spliceIn(memo?.ids ?? [], p, m - s - p, window.map((r) => r.id)),
      types: spliceIn(memo?.types ?? [], p, m - s - p, windowTypes),
      datas: spliceIn(memo?.datas ?? [], p, m - s - p, window.map((r) => r.data)),
      notes,
      flow,
      pages,
    };
    return { pages, charsPerLine, linesPerPage: hasNotes ? bodyLines + 1 : bodyLines };
  }

  /**
   * Lays out the rows of a view that the cache lacks, a slice of time at a
   * time, so that the build which follows is quick: a cold build of a big
   * book takes a few hundred milliseconds in one piece.
   */
  async warm(doc: DocumentView, translator: Translator, sliceMs: number): Promise<void> {
    const modules = this.modules ?? rowModules();
    const { charsPerLine } = layoutGrid(doc.layout, doc.items.some((r) => r.type === "source-note"));
    let sliceStart = performance.now();
    for (const row of [...doc.items]) {
      // Breaks and notes have no lines of their own.
      if (row.type !== "page-break" && row.type !== "source-note") this.entry(row, translator, charsPerLine, modules);
      if (performance.now() - sliceStart > sliceMs) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        sliceStart = performance.now();
      }
    }
  }

  /** The row's cache entry, made anew when the row, the translator or the line length changed. */
  private entry(row: Row, translator: Translator, charsPerLine: number, modules: ModuleSource): RowCacheEntry {
    let entry = this.cache.get(row.id);
    if (
      !entry ||
      entry.type !== row.type ||
      entry.data !== row.data ||
      entry.translatorId !== translator.id ||
      entry.charsPerLine !== charsPerLine
    ) {
      // Every field from the start: one object shape for all entries.
      entry = {
        type: row.type,
        data: row.data,
        translatorId: translator.id,
        charsPerLine,
        lines: rowLines(row.type, row.data, translator, charsPerLine, entry?.lines, modules),
        block: undefined,
        seen: undefined,
      };
      this.cache.set(row.id, entry);
    }
    return entry;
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

/** Fills the shared paginator's cache for a view in slices of `sliceMs`, before a `paginate` that must not hold the window. */
export function warmPagination(doc: DocumentView, translator: Translator, modules: ModuleSource | undefined, sliceMs: number): Promise<void> {
  return sharedPaginator(modules).warm(doc, translator, sliceMs);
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

export { samePage } from "./pageFlow";
