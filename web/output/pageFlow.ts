// Placement of rows on pages, resumable: a build after an edit starts again at
// the page where the first changed row lies and stops as soon as a page starts
// at the same place in the rows as it did before, taking the old pages from
// there on. Placement from a page's start depends only on where in the rows
// the page starts, so the old pages from that point are what a full pass
// would make again.
import { dataToTokens, tokensToText, type Row } from "../book";
import type { BrailleLine, BraillePage, PageBlock } from "./layout";

/** A page as placement leaves it, before headings move to the next page. */
export interface FlowPage {
  blocks: PageBlock[];
  footer?: string;
  /** The row whose placement started the page (-1 for the first page)... */
  row: number;
  /** ...and the first of its lines that goes on the page. */
  line: number;
}

/** What placement needs of a row's cache entry. */
export interface RowLines {
  lines: BrailleLine[];
  /** The row's block when it lies whole on one page, kept to spare allocations. */
  block?: PageBlock;
}

/** Where an earlier pass left off: rows from `from` on are unchanged, at old index row − `shift`. */
export interface Resync {
  from: number;
  shift: number;
  pages: FlowPage[];
}

// A test, not a table lookup: a type read from a book file may be any name, "constructor" too.
function headingLevelOf(type: string): 1 | 2 | 3 | undefined {
  return type === "heading1" ? 1 : type === "heading2" ? 2 : type === "heading3" ? 3 : undefined;
}

/**
 * Places rows on pages and returns `kept` with the pages appended. `kept` are
 * the pages before `restart`, an old page whose start placement runs again
 * from (none: from the first row). With `resync`, placement stops at the first
 * new page that starts where an old one did and takes the old pages from
 * there on, renumbering their rows.
 */
export function flowPages(
  items: readonly Row[],
  bodyLines: number,
  linesOf: (row: Row) => RowLines,
  kept: FlowPage[],
  restart: FlowPage | undefined,
  resync: Resync | undefined,
): FlowPage[] {
  // One loop with plain locals: this runs for every row of a full pass.
  const pages = kept;
  const from = restart && restart.row >= 0 ? restart : undefined;
  let current: FlowPage = { blocks: [], row: from ? from.row : -1, line: from ? from.line : 0 };
  pages.push(current);
  let used = 0;
  // ≥ 0: row i goes on from this line, on the page just started for it.
  let resume = from ? from.line : -1;
  const syncFrom = resync ? resync.from : items.length;
  /** The old page that starts at this place, or −1. */
  const oldPageAt = (i: number, line: number) => (resync && i >= syncFrom ? findPage(resync.pages, i - resync.shift, line) : -1);
  let adopt = -1;

  rows: for (let i = from ? from.row : 0; i < items.length; i++, resume = -1) {
    const row = items[i];
    const type = row.type;
    if (type === "page-break") {
      if (resume >= 0) continue;
      if ((adopt = oldPageAt(i, 0)) >= 0) break;
      current = { blocks: [], row: i, line: 0 };
      pages.push(current);
      used = 0;
      continue;
    }
    if (type === "source-note") {
      current.footer = tokensToText(dataToTokens(row.data));
      continue;
    }
    const entry = linesOf(row);
    const lines = entry.lines;
    const count = lines.length;
    if (count === 0) continue;
    const headingLevel = headingLevelOf(type);
    if (headingLevel !== undefined) {
      // Headings are never split.
      if (used > 0 && used + count > bodyLines) {
        if ((adopt = oldPageAt(i, 0)) >= 0) break;
        current = { blocks: [], row: i, line: 0 };
        pages.push(current);
        used = 0;
      }
      current.blocks.push((entry.block ??= { itemType: type, itemId: row.id, headingLevel, lines }));
      used += count;
      continue;
    }
    if (resume < 0 && used + count <= bodyLines) {
      current.blocks.push((entry.block ??= { itemType: type, itemId: row.id, lines }));
      used += count;
      continue;
    }
    // Whole rows keep the cached list itself; split rows get slices.
    let start = resume < 0 ? 0 : resume;
    for (let k = start; k < count; k++) {
      if (used >= bodyLines && k !== resume) {
        if (k > start) current.blocks.push({ itemType: type, itemId: row.id, lines: lines.slice(start, k) });
        start = k;
        if ((adopt = oldPageAt(i, k)) >= 0) break rows;
        current = { blocks: [], row: i, line: k };
        pages.push(current);
        used = 0;
      }
      used++;
    }
    current.blocks.push({ itemType: type, itemId: row.id, lines: start === 0 ? lines : lines.slice(start) });
  }

  if (resync && adopt >= 0) {
    for (let q = adopt; q < resync.pages.length; q++) {
      const page = resync.pages[q];
      page.row += resync.shift;
      pages.push(page);
    }
  }
  return pages;
}

/** The index of the page that starts at this row and line, or −1. */
function findPage(pages: readonly FlowPage[], row: number, line: number): number {
  let lo = 0;
  let hi = pages.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    const p = pages[mid];
    if (p.row < row || (p.row === row && p.line < line)) lo = mid + 1;
    else hi = mid;
  }
  return lo < pages.length && pages[lo].row === row && pages[lo].line === line ? lo : -1;
}

/** The last page that started before row `row`: placement from it on is unaffected by rows before `row`. */
export function lastPageBefore(pages: readonly FlowPage[], row: number): number {
  let lo = 0;
  let hi = pages.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (pages[mid].row < row) lo = mid + 1;
    else hi = mid;
  }
  return Math.max(0, lo - 1);
}

/** Equal pages by the reuse rule: same footer, same blocks, the very same line objects. */
export function samePage(a: BraillePage, b: BraillePage): boolean {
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

/** A heading that ends a page with more blocks goes to the next page when text starts there. */
function headingMoves(pages: readonly FlowPage[], k: number): boolean {
  const page = pages[k];
  const next = pages[k + 1];
  if (!page || !next || page.blocks.length < 2) return false;
  const first = next.blocks[0];
  return page.blocks[page.blocks.length - 1].headingLevel !== undefined && first !== undefined && first.headingLevel === undefined;
}

/**
 * The result's pages: trailing empty pages dropped, headings kept with what
 * follows, and the previous build's page object wherever the page is equal.
 * `oldFlow` and `prev` are the previous build's placement and result (or
 * empty); a page whose own and neighbouring placed pages are the same objects
 * as then is the previous page without comparing.
 */
export function finishPages(flow: readonly FlowPage[], oldFlow: readonly FlowPage[], prev: readonly BraillePage[]): BraillePage[] {
  let count = flow.length;
  while (count > 1 && flow[count - 1].blocks.length === 0) count--;
  const out: BraillePage[] = new Array(count);
  for (let k = 0; k < count; k++) {
    const before = prev[k];
    if (before && flow[k] === oldFlow[k] && flow[k + 1] === oldFlow[k + 1] && (k === 0 || flow[k - 1] === oldFlow[k - 1])) {
      out[k] = before;
      continue;
    }
    const placed = flow[k];
    const moveIn = k > 0 && headingMoves(flow, k - 1);
    const moveOut = headingMoves(flow, k);
    let blocks = placed.blocks;
    if (moveIn || moveOut) {
      blocks = moveOut ? blocks.slice(0, -1) : blocks.slice();
      if (moveIn) blocks.unshift(flow[k - 1].blocks[flow[k - 1].blocks.length - 1]);
    }
    const page: BraillePage = placed.footer === undefined ? { blocks } : { blocks, footer: placed.footer };
    out[k] = before && samePage(before, page) ? before : page;
  }
  return out;
}
