// Debounced pagination of the export scope, kept up to date while somebody
// (the grid's page marks, the pages panel) looks at it.
import { effect, signal, untracked } from "@preact/signals";
import { bookStore, type DocumentView, type Row } from "../book";
import { resolveTranslator, translatorRegistry, type Translator } from "../braille";
import { ExportComposer, pageSizeMm, sharedPaginator, type BraillePage, type PageDrawContext, type Paginator } from "../output";
import { editorStats } from "./stats";
import { uiState } from "./uiState";

export type PreviewMode = "dots" | "text" | "both";

const PREVIEW_MODE_KEY = "braille-preview-mode";
const REBUILD_DELAY_MS = 400;
const MAX_WAIT_MS = 1500;

export interface PreviewResult {
  pages: BraillePage[];
  ctx: PageDrawContext;
  pageOfRow: Map<string, number>;
  buildMs: number;
}

/** Page index of every row: its first block's page, else the page of the rows before it. */
export function computePageOfRow(pages: readonly BraillePage[], rows: readonly Row[]): Map<string, number> {
  const map = new Map<string, number>();
  pages.forEach((page, p) => {
    for (const block of page.blocks) if (!map.has(block.itemId)) map.set(block.itemId, p);
  });
  const last = Math.max(0, pages.length - 1);
  let current = 0;
  for (const row of rows) {
    const own = map.get(row.id);
    if (own !== undefined) {
      current = own;
      continue;
    }
    if (row.type === "page-break") current = Math.min(current + 1, last);
    map.set(row.id, current);
  }
  return map;
}

/** What the page of every row was last worked out from: rows in order, which of them are breaks, and the pages. */
export interface Placement {
  pages: readonly BraillePage[];
  ids: string[];
  breaks: boolean[];
  pageOfRow: Map<string, number>;
}

/**
 * Whether every row lies on the same page as in `before`: the same rows and
 * breaks in order, as many pages, each holding blocks of the same rows. The
 * page of a row depends on nothing else, so most edits keep the old map.
 */
export function samePlacement(before: Omit<Placement, "pageOfRow">, pages: readonly BraillePage[], rows: readonly Row[]): boolean {
  if (before.pages.length !== pages.length || before.ids.length !== rows.length) return false;
  for (let i = 0; i < rows.length; i++) {
    if (rows[i]!.id !== before.ids[i] || (rows[i]!.type === "page-break") !== before.breaks[i]) return false;
  }
  for (let k = 0; k < pages.length; k++) {
    const was = before.pages[k]!.blocks;
    const now = pages[k]!.blocks;
    if (was === now) continue;
    if (was.length !== now.length) return false;
    for (let j = 0; j < now.length; j++) if (was[j]!.itemId !== now[j]!.itemId) return false;
  }
  return true;
}

/** The page number (from 1) to mark before each row that starts a new braille page. */
export function pageStartMarks(rows: readonly Row[], pageOfRow: ReadonlyMap<string, number> | null): Map<string, number> {
  const marks = new Map<string, number>();
  if (!pageOfRow) return marks;
  for (let a = 1; a < rows.length; a++) {
    const prev = rows[a - 1]!;
    const p = pageOfRow.get(rows[a]!.id);
    const q = pageOfRow.get(prev.id);
    if (p !== undefined && q !== undefined && p > q && prev.type !== "page-break") marks.set(rows[a]!.id, p + 1);
  }
  return marks;
}

function readMode(): PreviewMode {
  try {
    const stored = globalThis.localStorage?.getItem(PREVIEW_MODE_KEY);
    if (stored === "dots" || stored === "text" || stored === "both") return stored;
  } catch {
    // no storage: the default
  }
  return "both";
}

export interface PreviewInputs {
  view(): DocumentView;
  translator(): Translator;
}

const storeInputs: PreviewInputs = {
  view: () => {
    // Row edits change the document view only; the book signal stays the same.
    void bookStore.document.value;
    return ExportComposer.resolve(bookStore.book.value, bookStore.activeDocId.value, uiState.exportScope.value).doc;
  },
  translator: () => resolveTranslator(uiState.activeTranslatorId.value, translatorRegistry),
};

const clock = () => (typeof performance !== "undefined" ? performance.now() : Date.now());

export class PreviewService {
  readonly mode = signal<PreviewMode>(readMode());
  readonly result = signal<PreviewResult | null>(null);
  readonly stale = signal(false);
  private paginator: Paginator | null = null;
  private users = 0;
  private watcher: (() => void) | null = null;
  dirtySince = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** The inputs as the watcher last read them, for the scheduled build: resolving the scope again costs a big book milliseconds. */
  private latest: { view: DocumentView; translator: Translator } | null = null;
  /** Building the map of a 2,000-page book anew costs more than placing the rows after an edit. */
  private placement: Placement | null = null;

  constructor(private readonly inputs: PreviewInputs = storeInputs) {}

  get userCount(): number {
    return this.users;
  }

  activate(): () => void {
    this.users++;
    if (this.users === 1) this.start();
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.users--;
      if (this.users === 0) this.stop();
    };
  }

  setMode(mode: PreviewMode): void {
    this.mode.value = mode;
    try {
      globalThis.localStorage?.setItem(PREVIEW_MODE_KEY, mode);
    } catch {
      // not stored; the mode holds for this session
    }
  }

  private start(): void {
    let first = true;
    this.watcher = effect(() => {
      // Read the inputs so that any change of them runs this again.
      const view = this.inputs.view();
      const translator = this.inputs.translator();
      if (first) {
        first = false;
        this.rebuildWith(view, translator);
      } else {
        this.latest = { view, translator };
        this.schedule();
      }
    });
  }

  private stop(): void {
    this.watcher?.();
    this.watcher = null;
    this.cancelTimer();
    this.latest = null;
    this.dirtySince = 0;
    this.stale.value = false;
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(): void {
    const now = Date.now();
    if (this.dirtySince === 0) this.dirtySince = now;
    this.stale.value = true;
    this.cancelTimer();
    const wait = Math.max(0, Math.min(REBUILD_DELAY_MS, this.dirtySince + MAX_WAIT_MS - now));
    this.timer = setTimeout(() => {
      const latest = this.latest;
      if (latest) this.rebuildWith(latest.view, latest.translator);
      else this.rebuild();
    }, wait);
  }

  /** Builds now from the current inputs. */
  rebuild(): void {
    // Read without subscribing: only the watcher subscribes.
    this.rebuildWith(
      untracked(() => this.inputs.view()),
      untracked(() => this.inputs.translator()),
    );
  }

  /** The page of every row: the last map when no row changed its page. */
  private pageOfRow(pages: BraillePage[], rows: readonly Row[]): Map<string, number> {
    const before = this.placement;
    if (before && samePlacement(before, pages, rows)) {
      this.placement = { ...before, pages };
      return before.pageOfRow;
    }
    const pageOfRow = computePageOfRow(pages, rows);
    this.placement = { pages, ids: rows.map((row) => row.id), breaks: rows.map((row) => row.type === "page-break"), pageOfRow };
    return pageOfRow;
  }

  private rebuildWith(view: DocumentView, translator: Translator): void {
    this.cancelTimer();
    this.latest = null;
    this.dirtySince = 0;
    const started = clock();
    this.paginator ??= sharedPaginator();
    const built = this.paginator.build(view, translator);
    const { width, height } = pageSizeMm(view.layout.pageSize, view.layout.orientation);
    const result: PreviewResult = {
      pages: built.pages,
      ctx: {
        pageWidthMm: width,
        pageHeightMm: height,
        marginsMm: [...view.layout.margins] as [number, number, number, number],
        charsPerLine: built.charsPerLine,
        translator,
      },
      pageOfRow: this.pageOfRow(built.pages, view.items),
      buildMs: 0,
    };
    result.buildMs = clock() - started;
    editorStats.lastPreviewMs = result.buildMs;
    editorStats.previewBuilds++;
    this.result.value = result;
    this.stale.value = false;
  }
}

export const previewService = new PreviewService();
