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
 * Rows near the view since it last rested. A block that goes far while the
 * view scrolls keeps its rows, hidden, until the view rests: dropping them
 * would cost the scroll's frames the work of taking them out. The set grows in
 * place as rows come near, a few each frame (a copy each time would leave the
 * scroll much garbage to collect); `heldRowsChanged` tells of each change.
 */
const heldRows = new Set<string>();
export const heldRowsChanged = signal(0);

export function isHeldRow(id: string): boolean {
  return heldRows.has(id);
}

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

/** The grid last measured: rows brought near a few at a time keep the view where it was. */
let grid: HTMLElement | null = null;

/** The grid's scroller and the part of it inside the window: what can be seen of the grid. */
function viewOf(table: HTMLElement) {
  const scroller = table.closest<HTMLElement>(".editor-area") ?? table.parentElement;
  const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  const view = { top: Math.max(box.top, 0), bottom: window.innerHeight > 0 ? Math.min(box.bottom, window.innerHeight) : box.bottom };
  return { scroller, view, blocks: table.querySelectorAll(":scope > tbody.row-list__block") };
}

/** Keeps the block at the top of the view where it is while blocks change in this frame. */
function markAnchor(): void {
  if (!grid?.isConnected) return;
  const { scroller, view, blocks } = viewOf(grid);
  const block = blocks[linesWithin(blocks, view.top, view.bottom)[0]];
  if (!scroller || !block) return;
  const mark = { block, top: block.getBoundingClientRect().top, scroller };
  anchor = mark;
  requestAnimationFrame(() => {
    if (anchor === mark) anchor = null;
  });
}

/**
 * Runs a task once the current frame is drawn. The page waits for the drawing
 * of a frame while its main thread is idle; work done then costs the next
 * frame less than work done inside the frame. A timer, not a message channel:
 * with a channel, even a scroll with no rows to draw had uneven frames.
 */
const afterFrameTasks = new Set<() => void>();
function runAfterFrameTasks(): void {
  const tasks = [...afterFrameTasks];
  afterFrameTasks.clear();
  for (const task of tasks) task();
}
export function afterFrame(task: () => void): void {
  if (afterFrameTasks.size === 0) setTimeout(runAfterFrameTasks, 0);
  afterFrameTasks.add(task);
}

/** Rows brought near per frame while the view scrolls: a block at once would cost one frame many milliseconds. */
const ROWS_BROUGHT_NEAR_PER_FRAME = 10;
/** The rows that should be near, nearest the view first, while they are brought near a few a frame. */
let wantedNear: string[] | null = null;
/** How many of them are rows of blocks in the view: those cannot wait. */
let inViewNear = 0;
/** The frame after which the next step is taken, while one is on its way. */
let nearing = 0;
/** Whether a step was taken since the last frame. */
let stepped = false;

/**
 * Finds the rows near the scroller's view and publishes them when they changed.
 * Whole blocks are taken: the rows of a block away from the view are not
 * displayed and have no box to read. `gradually`, as while the view scrolls,
 * rows no longer near go at once and new ones come a few a frame, nearest first.
 */
export function measureNearRows(table: HTMLElement, rows: readonly { id: string }[], gradually = false): void {
  grid = table;
  const { view, blocks } = viewOf(table);
  // Further ahead while scrolling: rows come a few a frame, so they are asked for early.
  const margin = Math.max((view.bottom - view.top) * (gradually ? 1.5 : 0.5), 300);
  const [first, last] = linesWithin(blocks, view.top - margin, view.bottom + margin);
  const [top, bottom] = linesWithin(blocks, view.top, view.bottom);
  inViewNear = 0;
  // Rows nearest the view come first: the blocks from the top of the view down,
  // then those above it, each from its bottom up.
  const ids: string[] = [];
  for (let b = Math.max(top, first); b <= last; b++) {
    for (const row of rows.slice(b * ROWS_PER_BLOCK, (b + 1) * ROWS_PER_BLOCK)) ids.push(row.id);
    if (b === bottom) inViewNear = ids.length;
  }
  for (let b = Math.min(top, last + 1) - 1; b >= first; b--) {
    const inBlock = rows.slice(b * ROWS_PER_BLOCK, (b + 1) * ROWS_PER_BLOCK);
    for (let i = inBlock.length - 1; i >= 0; i--) ids.push(inBlock[i]!.id);
  }
  wantedNear = ids;
  if (!gradually) {
    // The rows in the view at once, so that the first frame shows them; the others a few a frame.
    stopNearing();
    const old = nearRowIds.peek();
    const now = new Set(ids.slice(0, inViewNear));
    for (const id of ids) if (old.has(id)) now.add(id);
    publishNear(now);
    if (now.size < ids.length) nearing = requestAnimationFrame(() => afterFrame(bringNear));
  } else if (!nearing && !stepped) {
    // One step a frame (which also brings rows up in full at rest); a step already on its way takes the rows wanted by then.
    bringNear();
    return;
  } else if (!nearing) nearing = requestAnimationFrame(() => afterFrame(bringNear));
  promoteNearRows();
}

function publishNear(ids: ReadonlySet<string>): void {
  const old = nearRowIds.peek();
  let same = ids.size === old.size;
  for (const id of ids) if (same && !old.has(id)) same = false;
  if (same) return;
  markAnchor();
  batch(() => {
    nearRowIds.value = ids;
    const size = heldRows.size;
    for (const id of ids) heldRows.add(id);
    if (heldRows.size !== size) heldRowsChanged.value++;
  });
}

/** One step: drops the rows no longer wanted near and brings up to a frame's worth of new ones; the rest after the next frame. */
function bringNear(): void {
  stopNearing();
  const wanted = wantedNear;
  if (!wanted) return;
  if (!stepped) requestAnimationFrame(() => (stepped = false));
  stepped = true;
  const old = nearRowIds.peek();
  const wantedSet = new Set(wanted);
  const next = new Set<string>();
  for (const id of old) if (wantedSet.has(id)) next.add(id);
  const missing = wanted.findIndex((id) => !old.has(id));
  // Rows that went far are let go in a step of their own, unless rows in the view are still missing.
  const dropping = next.size < old.size;
  let more = dropping && missing >= 0;
  if (!dropping || (missing >= 0 && missing < inViewNear)) {
    let added = 0;
    for (let i = Math.max(missing, 0); i < wanted.length; i++) {
      const id = wanted[i]!;
      if (next.has(id)) continue;
      if (added === ROWS_BROUGHT_NEAR_PER_FRAME) {
        more = true;
        break;
      }
      next.add(id);
      added++;
    }
  }
  publishNear(next);
  if (more) nearing = requestAnimationFrame(() => afterFrame(bringNear));
  // Rows that came near once the view rested come up in full as well.
  promoteNearRows();
}

function stopNearing(): void {
  if (nearing) cancelAnimationFrame(nearing);
  nearing = 0;
  afterFrameTasks.delete(bringNear);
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

/** Stops bringing rows near and up in full: the grid is gone. */
export function stopNearRows(): void {
  stopNearing();
  wantedNear = null;
  grid = null;
  stopPromotion();
}

function stopPromotion(): void {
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
  if ((resting || performance.now() - lastScroll > SETTLE_MS) && heldRows.size !== near.size) {
    heldRows.clear();
    for (const id of near) heldRows.add(id);
    heldRowsChanged.value++;
  }
  const full = fullRowIds.peek();
  const toAdd: string[] = [];
  for (const id of near) if (!full.has(id)) toAdd.push(id);
  const toDrop: string[] = [];
  for (const id of full) if (!near.has(id)) toDrop.push(id);
  if (toAdd.length === 0 && toDrop.length === 0) {
    // Rows held hidden while the view scrolled are let go once it rests.
    if (!resting && heldRows.size !== near.size) promoteWhenResting();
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
