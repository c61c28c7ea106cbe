// Which rows of the grid the page holds, and which it shows in full: blocks of
// rows away from the view keep their height but hold no rows; rows of the
// blocks near it are light rows until they come up in full. Each grid keeps
// this state in a `NearRows` of its own, made as it mounts and stopped as it goes.
import { batch, signal } from "@preact/signals";

/**
 * Rows per block of the grid; a block away from the view is not laid out (see
 * the stylesheet). Light rows make a block cheap to lay out as it comes near;
 * smaller blocks would cost every keystroke more blocks to compare.
 */
export const ROWS_PER_BLOCK = 50;

/** Height a row of a block away from the view takes; fixed, so such a block keeps its height. */
export const FAR_ROW_HEIGHT = 37;

/** Rows brought near per frame while the view scrolls: a block at once would cost one frame many milliseconds. */
const ROWS_BROUGHT_NEAR_PER_FRAME = 10;
/** Rows brought up, or taken back, per frame. */
const ROWS_PER_FRAME = 10;
/** How long, and for how many frames, the view must rest before rows are brought up. */
const SETTLE_MS = 150;
const SETTLE_FRAMES = 3;

/** Indices of the first and last of the ordered lines whose box reaches [top, bottom]. */
function linesWithin(lines: ArrayLike<Element>, top: number, bottom: number): [number, number] {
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

/** The grid's scroller and the part of it inside the window: what can be seen of the grid. */
function viewOf(table: HTMLElement) {
  const scroller = table.closest<HTMLElement>(".editor-area") ?? table.parentElement;
  const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  const view = { top: Math.max(box.top, 0), bottom: window.innerHeight > 0 ? Math.min(box.bottom, window.innerHeight) : box.bottom };
  return { scroller, view, blocks: table.querySelectorAll(":scope > tbody.row-list__block") };
}

/** The near rows of the grids on the page, which a print of the editor reaches. */
const mountedGrids = new Set<NearRows>();

/**
 * Puts every row of each grid in the page for a print (`on`), or lets the far
 * blocks drop their rows again. The grids render them before the next task.
 */
export function showEveryRow(on: boolean): void {
  for (const grid of mountedGrids) grid.printing.value = on;
}

export class NearRows {
  /**
   * Rows of the blocks within about a screen of the view: the page holds and lays
   * them out. The blocks further away keep their height but hold no rows.
   */
  readonly nearRowIds = signal<ReadonlySet<string>>(new Set());

  /**
   * Rows of the near blocks shown in full. While the view scrolls, rows come
   * near as light rows, which look the same and cost the page little; once the
   * scrolling pauses they are brought up in full a few per frame (a full row
   * costs the page milliseconds to build), and rows no longer near go back to
   * light ones. A few rows, as in a short document, come up at once.
   */
  readonly fullRowIds = signal<ReadonlySet<string>>(new Set());

  /**
   * The row under the pointer (or a drag), shown in full so that the pointer meets
   * live controls. A full row (token editor, type field, handlers) costs the page
   * far more to build than the plain markup of the rows nobody works in.
   */
  readonly pointedRowId = signal<string | null>(null);

  /**
   * While the editor is printed, far blocks hold their rows too (the stylesheet
   * hides them on screen): printing shows every row.
   */
  readonly printing = signal(false);

  /**
   * Rows near the view since it last rested. A block that goes far while the
   * view scrolls keeps its rows, hidden, until the view rests: dropping them
   * would cost the scroll's frames the work of taking them out. The set grows in
   * place as rows come near, a few each frame (a copy each time would leave the
   * scroll much garbage to collect); `heldRowsChanged` tells of each change.
   */
  private readonly heldRows = new Set<string>();
  readonly heldRowsChanged = signal(0);

  /** The block at the top of the view and where it was, kept in place while blocks change. */
  private anchor: { block: Element; top: number; scroller: HTMLElement } | null = null;
  /** The grid last measured: rows brought near a few at a time keep the view where it was. */
  private grid: HTMLElement | null = null;

  /**
   * Tasks run once the current frame is drawn. The page waits for the drawing
   * of a frame while its main thread is idle; work done then costs the next
   * frame less than work done inside the frame. A timer, not a message channel:
   * with a channel, even a scroll with no rows to draw had uneven frames.
   */
  private readonly afterFrameTasks = new Set<() => void>();
  private afterFrameTimer: ReturnType<typeof setTimeout> | 0 = 0;

  /** The rows that should be near, nearest the view first, while they are brought near a few a frame. */
  private wantedNear: string[] | null = null;
  /** How many of them are rows of blocks in the view: those cannot wait. */
  private inViewNear = 0;
  /** The frame after which the next step is taken, while one is on its way. */
  private nearing = 0;
  /** Whether a step was taken since the last frame. */
  private stepped = false;

  private lastScroll = -Infinity;
  private scrolls = 0;
  private promotion: { frame: number; timer: ReturnType<typeof setTimeout> | 0 } = { frame: 0, timer: 0 };

  /** The grid is on the page: a print of the editor reaches it. */
  start(): void {
    mountedGrids.add(this);
  }

  /** Stops bringing rows near and up in full: the grid is gone. */
  stop(): void {
    mountedGrids.delete(this);
    this.stopNearing();
    this.wantedNear = null;
    this.grid = null;
    this.stopPromotion();
    if (this.afterFrameTimer) clearTimeout(this.afterFrameTimer);
    this.afterFrameTimer = 0;
    this.afterFrameTasks.clear();
  }

  isHeldRow(id: string): boolean {
    return this.heldRows.has(id);
  }

  /** Scrolls back by what a block that changed moved the block at the top of the view. */
  keepAnchor(): void {
    const anchor = this.anchor;
    if (!anchor || !anchor.block.isConnected) return;
    const moved = anchor.block.getBoundingClientRect().top - anchor.top;
    if (moved !== 0) anchor.scroller.scrollTop += moved;
  }

  /** Runs a task once the current frame is drawn. */
  afterFrame(task: () => void): void {
    if (this.afterFrameTasks.size === 0) this.afterFrameTimer = setTimeout(this.runAfterFrameTasks, 0);
    this.afterFrameTasks.add(task);
  }

  private readonly runAfterFrameTasks = (): void => {
    this.afterFrameTimer = 0;
    const tasks = [...this.afterFrameTasks];
    this.afterFrameTasks.clear();
    for (const task of tasks) task();
  };

  noteScroll(): void {
    this.lastScroll = performance.now();
    this.scrolls++;
  }

  /** Keeps the block at the top of the view where it is while blocks change in this frame. */
  private markAnchor(): void {
    if (!this.grid?.isConnected) return;
    const { scroller, view, blocks } = viewOf(this.grid);
    const block = blocks[linesWithin(blocks, view.top, view.bottom)[0]];
    if (!scroller || !block) return;
    const mark = { block, top: block.getBoundingClientRect().top, scroller };
    this.anchor = mark;
    requestAnimationFrame(() => {
      if (this.anchor === mark) this.anchor = null;
    });
  }

  /**
   * Finds the rows near the scroller's view and publishes them when they changed.
   * Whole blocks are taken: the rows of a block away from the view are not
   * displayed and have no box to read. `gradually`, as while the view scrolls,
   * rows no longer near go at once and new ones come a few a frame, nearest first.
   */
  measure(table: HTMLElement, rows: readonly { id: string }[], gradually = false): void {
    this.grid = table;
    const { view, blocks } = viewOf(table);
    // Further ahead while scrolling: rows come a few a frame, so they are asked for early.
    const margin = Math.max((view.bottom - view.top) * (gradually ? 1.5 : 0.5), 300);
    const [first, last] = linesWithin(blocks, view.top - margin, view.bottom + margin);
    const [top, bottom] = linesWithin(blocks, view.top, view.bottom);
    this.inViewNear = 0;
    // Rows nearest the view come first: the blocks from the top of the view down,
    // then those above it, each from its bottom up.
    const ids: string[] = [];
    for (let b = Math.max(top, first); b <= last; b++) {
      for (const row of rows.slice(b * ROWS_PER_BLOCK, (b + 1) * ROWS_PER_BLOCK)) ids.push(row.id);
      if (b === bottom) this.inViewNear = ids.length;
    }
    for (let b = Math.min(top, last + 1) - 1; b >= first; b--) {
      const inBlock = rows.slice(b * ROWS_PER_BLOCK, (b + 1) * ROWS_PER_BLOCK);
      for (let i = inBlock.length - 1; i >= 0; i--) ids.push(inBlock[i]!.id);
    }
    this.wantedNear = ids;
    if (!gradually) {
      // The rows in the view at once, so that the first frame shows them; the others a few a frame.
      this.stopNearing();
      const old = this.nearRowIds.peek();
      const now = new Set(ids.slice(0, this.inViewNear));
      for (const id of ids) if (old.has(id)) now.add(id);
      this.publishNear(now);
      if (now.size < ids.length) this.nearing = requestAnimationFrame(() => this.afterFrame(this.bringNear));
    } else if (!this.nearing && !this.stepped) {
      // One step a frame (which also brings rows up in full at rest); a step already on its way takes the rows wanted by then.
      this.bringNear();
      return;
    } else if (!this.nearing) this.nearing = requestAnimationFrame(() => this.afterFrame(this.bringNear));
    this.promoteNearRows();
  }

  private publishNear(ids: ReadonlySet<string>): void {
    const old = this.nearRowIds.peek();
    let same = ids.size === old.size;
    for (const id of ids) if (same && !old.has(id)) same = false;
    if (same) return;
    this.markAnchor();
    batch(() => {
      this.nearRowIds.value = ids;
      const size = this.heldRows.size;
      for (const id of ids) this.heldRows.add(id);
      if (this.heldRows.size !== size) this.heldRowsChanged.value++;
    });
  }

  /** One step: drops the rows no longer wanted near and brings up to a frame's worth of new ones; the rest after the next frame. */
  private readonly bringNear = (): void => {
    this.stopNearing();
    const wanted = this.wantedNear;
    if (!wanted) return;
    if (!this.stepped) requestAnimationFrame(() => (this.stepped = false));
    this.stepped = true;
    const old = this.nearRowIds.peek();
    const wantedSet = new Set(wanted);
    const next = new Set<string>();
    for (const id of old) if (wantedSet.has(id)) next.add(id);
    const missing = wanted.findIndex((id) => !old.has(id));
    // Rows that went far are let go in a step of their own, unless rows in the view are still missing.
    const dropping = next.size < old.size;
    let more = dropping && missing >= 0;
    if (!dropping || (missing >= 0 && missing < this.inViewNear)) {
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
    this.publishNear(next);
    if (more) this.nearing = requestAnimationFrame(() => this.afterFrame(this.bringNear));
    // Rows that came near once the view rested come up in full as well.
    this.promoteNearRows();
  };

  private stopNearing(): void {
    if (this.nearing) cancelAnimationFrame(this.nearing);
    this.nearing = 0;
    this.afterFrameTasks.delete(this.bringNear);
  }

  private stopPromotion(): void {
    if (this.promotion.frame) cancelAnimationFrame(this.promotion.frame);
    if (this.promotion.timer) clearTimeout(this.promotion.timer);
    this.promotion = { frame: 0, timer: 0 };
  }

  /**
   * Waits until the view rests: no scroll for a while and for a few frames (a
   * slow frame alone is no rest), then takes the next step.
   */
  private promoteWhenResting(): void {
    let seen = this.scrolls;
    let quiet = 0;
    const check = () => {
      this.promotion.frame = 0;
      if (this.scrolls !== seen) {
        seen = this.scrolls;
        quiet = 0;
      } else quiet++;
      const wait = this.lastScroll + SETTLE_MS - performance.now();
      if (quiet >= SETTLE_FRAMES && wait <= 0) this.promoteNearRows(true);
      else if (wait > 0) this.promotion.timer = setTimeout(() => ((this.promotion.timer = 0), (this.promotion.frame = requestAnimationFrame(check))), wait);
      else this.promotion.frame = requestAnimationFrame(check);
    };
    this.promotion.frame = requestAnimationFrame(check);
  }

  /** One step: brings up to a frame's worth of near rows in full and takes back those no longer near; all at once when few. */
  private promoteNearRows(resting = false): void {
    this.stopPromotion();
    const near = this.nearRowIds.peek();
    const heldRows = this.heldRows;
    // At rest, the blocks no longer near let go of their rows.
    if ((resting || performance.now() - this.lastScroll > SETTLE_MS) && heldRows.size !== near.size) {
      heldRows.clear();
      for (const id of near) heldRows.add(id);
      this.heldRowsChanged.value++;
    }
    const full = this.fullRowIds.peek();
    const toAdd: string[] = [];
    for (const id of near) if (!full.has(id)) toAdd.push(id);
    const toDrop: string[] = [];
    for (const id of full) if (!near.has(id)) toDrop.push(id);
    if (toAdd.length === 0 && toDrop.length === 0) {
      // Rows held hidden while the view scrolled are let go once it rests.
      if (!resting && heldRows.size !== near.size) this.promoteWhenResting();
      return;
    }
    // A few rows, with the view still (a short document, a first render), come up at once.
    const few = toAdd.length + toDrop.length <= ROWS_PER_FRAME * 3;
    if (!resting && !(few && performance.now() - this.lastScroll > SETTLE_MS)) {
      this.promoteWhenResting();
      return;
    }
    const next = new Set(full);
    const limit = few && !resting ? Infinity : ROWS_PER_FRAME;
    toDrop.slice(0, limit).forEach((id) => next.delete(id));
    toAdd.slice(0, limit).forEach((id) => next.add(id));
    this.fullRowIds.value = next;
    if (toAdd.length + toDrop.length <= limit) return;
    // While the view stays still, the next rows come up in the next frame.
    const seen = this.scrolls;
    this.promotion.frame = requestAnimationFrame(() => {
      this.promotion.frame = 0;
      if (this.scrolls === seen) this.promoteNearRows(true);
      else this.promoteWhenResting();
    });
  }
}
