// Which rows of the grid the page holds, and which it shows in full: blocks of
// rows away from the view keep their height but hold no rows; rows of the
// blocks near it are light rows until they come up in full.
import { batch, signal } from "@preact/signals";

/**
 * Rows of the blocks within about a screen of the view: the page holds and lays
 * them out. The blocks further away keep their height but hold no rows.
 */
export const nearRowIds = signal<ReadonlySet<string>>(new Set());

/**
 * The row under the pointer (or a drag), shown in full so that the pointer meets
 * live controls. A full row (token editor, type field, handlers) costs the page
 * far more to build than the plain markup of the rows nobody works in.
 */
export const pointedRowId = signal<string | null>(null);

/** Indices of the first and last of the ordered lines whose box reaches [top, bottom]. */
export function linesWithin(lines: ArrayLike<Element>, top: number, bottom: number): [number, number] {
  let lo = 0;
  let hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid]!.getBoundingClientRect().bottom < top) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid]!.getBoundingClientRect().top <= bottom) lo = mid + 1;
    else hi = mid;
  }
  return [first, lo - 1];
}

/**
 * Rows of the blocks near the view since it last rested. A block that goes far
 * while the view scrolls keeps its rows, hidden, until the view rests: dropping
 * them would cost the scroll's frames the work of taking them out.
 */
export const heldRowIds = signal<ReadonlySet<string>>(new Set());

/**
 * While the editor is printed, far blocks hold their rows too (the stylesheet
 * hides them on screen): printing shows every row.
 */
export const printingRows = signal(false);

/**
 * Rows per block of the grid; a block away from the view is not laid out (see
 * the stylesheet). Light rows make a block cheap to lay out as it comes near;
 * smaller blocks would cost every keystroke more blocks to compare.
 */
export const ROWS_PER_BLOCK = 50;

/** Height a row of a block away from the view takes; fixed, so such a block keeps its height. */
export const FAR_ROW_HEIGHT = 37;

/** The block at the top of the view and where it was, kept in place while blocks change. */
let anchor: { block: Element; top: number; scroller: HTMLElement } | null = null;

/** Scrolls back by what a block that changed moved the block at the top of the view. */
export function keepAnchor(): void {
  if (!anchor || !anchor.block.isConnected) return;
  const moved = anchor.block.getBoundingClientRect().top - anchor.top;
  if (moved !== 0) anchor.scroller.scrollTop += moved;
}

/**
 * Finds the rows near the scroller's view and publishes them when they changed.
 * Whole blocks are taken: the rows of a block away from the view are not
 * displayed and have no box to read.
 */
export function measureNearRows(table: HTMLElement, rows: readonly { id: string }[]): void {
  const scroller = table.closest<HTMLElement>(".editor-area") ?? table.parentElement;
  // The part of the scroller inside the window: what can be seen of the grid.
  const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  const view = { top: Math.max(box.top, 0), bottom: window.innerHeight > 0 ? Math.min(box.bottom, window.innerHeight) : box.bottom };
  const margin = Math.max((view.bottom - view.top) / 2, 300);
  const blocks = table.querySelectorAll(":scope > tbody.row-list__block");
  const [first, last] = linesWithin(blocks, view.top - margin, view.bottom + margin);
  const [top] = linesWithin(blocks, view.top, view.bottom);
  // The rows of the blocks in view come first: they are brought up in full first.
  const order: number[] = [];
  for (let b = Math.max(top, first); b <= last; b++) order.push(b);
  for (let b = Math.min(top, last + 1) - 1; b >= first; b--) order.push(b);
  // A far block holds no rows in the page: its rows are those of its place in the document.
  const ids = new Set<string>();
  for (const b of order) {
    for (const row of rows.slice(b * ROWS_PER_BLOCK, (b + 1) * ROWS_PER_BLOCK)) ids.add(row.id);
  }
  const old = nearRowIds.peek();
  if (ids.size !== old.size || [...ids].some((id) => !old.has(id))) {
    const block = blocks[top];
    if (scroller && block) {
      const mark = { block, top: block.getBoundingClientRect().top, scroller };
      anchor = mark;
      requestAnimationFrame(() => {
        if (anchor === mark) anchor = null;
      });
    }
    batch(() => {
      nearRowIds.value = ids;
      const held = heldRowIds.peek();
      if ([...ids].some((id) => !held.has(id))) heldRowIds.value = new Set([...held, ...ids]);
    });
  }
  promoteNearRows();
}

/**
 * Rows of the near blocks shown in full. While the view scrolls, rows come
 * near as light rows, which look the same and cost the page little; once the
 * scrolling pauses they are brought up in full a few per frame (a full row
 * costs the page milliseconds to build), and rows no longer near go back to
 * light ones. A few rows, as in a short document, come up at once.
 */
export const fullRowIds = signal<ReadonlySet<string>>(new Set());

/** Rows brought up, or taken back, per frame. */
const ROWS_PER_FRAME = 10;
/** How long, and for how many frames, the view must rest before rows are brought up. */
const SETTLE_MS = 150;
const SETTLE_FRAMES = 3;
let lastScroll = -Infinity;
let scrolls = 0;
let promotion: { frame: number; timer: ReturnType<typeof setTimeout> | 0 } = { frame: 0, timer: 0 };

export function noteScroll(): void {
  lastScroll = performance.now();
  scrolls++;
}

export function stopPromotion(): void {
  if (promotion.frame) cancelAnimationFrame(promotion.frame);
  if (promotion.timer) clearTimeout(promotion.timer);
  promotion = { frame: 0, timer: 0 };
}

/**
 * Waits until the view rests: no scroll for a while and for a few frames (a
 * slow frame alone is no rest), then takes the next step.
 */
function promoteWhenResting(): void {
  let seen = scrolls;
  let quiet = 0;
  const check = () => {
    promotion.frame = 0;
    if (scrolls !== seen) {
      seen = scrolls;
      quiet = 0;
    } else quiet++;
    const wait = lastScroll + SETTLE_MS - performance.now();
    if (quiet >= SETTLE_FRAMES && wait <= 0) promoteNearRows(true);
    else if (wait > 0) promotion.timer = setTimeout(() => ((promotion.timer = 0), (promotion.frame = requestAnimationFrame(check))), wait);
    else promotion.frame = requestAnimationFrame(check);
  };
  promotion.frame = requestAnimationFrame(check);
}

/** One step: brings up to a frame's worth of near rows in full and takes back those no longer near; all at once when few. */
function promoteNearRows(resting = false): void {
  stopPromotion();
  const near = nearRowIds.peek();
  // At rest, the blocks no longer near let go of their rows.
  if ((resting || performance.now() - lastScroll > SETTLE_MS) && heldRowIds.peek().size !== near.size) heldRowIds.value = near;
  const full = fullRowIds.peek();
  const toAdd: string[] = [];
  for (const id of near) if (!full.has(id)) toAdd.push(id);
  const toDrop: string[] = [];
  for (const id of full) if (!near.has(id)) toDrop.push(id);
  if (toAdd.length === 0 && toDrop.length === 0) {
    // Rows held hidden while the view scrolled are let go once it rests.
    if (!resting && heldRowIds.peek().size !== near.size) promoteWhenResting();
    return;
  }
  // A few rows, with the view still (a short document, a first render), come up at once.
  const few = toAdd.length + toDrop.length <= ROWS_PER_FRAME * 3;
  if (!resting && !(few && performance.now() - lastScroll > SETTLE_MS)) {
    promoteWhenResting();
    return;
  }
  const next = new Set(full);
  const limit = few && !resting ? Infinity : ROWS_PER_FRAME;
  toDrop.slice(0, limit).forEach((id) => next.delete(id));
  toAdd.slice(0, limit).forEach((id) => next.add(id));
  fullRowIds.value = next;
  if (toAdd.length + toDrop.length <= limit) return;
  // While the view stays still, the next rows come up in the next frame.
  const seen = scrolls;
  promotion.frame = requestAnimationFrame(() => {
    promotion.frame = 0;
    if (scrolls === seen) promoteNearRows(true);
    else promoteWhenResting();
  });
}
