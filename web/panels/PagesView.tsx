// The Pages panel: the braille pages of the export scope as they will be
// embossed, only those near the view drawn, following the row being edited.
import type { ReadonlySignal } from "@preact/signals";
import { memo } from "preact/compat";
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState } from "preact/hooks";
import { walkDocuments, type Book, type BookStore, type DocumentNode } from "../book";
import { runKey, type PreviewMode, type PreviewResult } from "../editor";
import type { HostAdapter } from "../host";
import type { BraillePage, PageDrawContext } from "../output";
import { formatMessage } from "../i18n";
import { jumpToRow, useCurrentRow } from "./gridFocus";
import { PAGES_KEY_SCOPE, type PageListKeys } from "./keyActions";
import { PagePicture } from "./PagePicture";
import { PagesToolbar } from "./PagesToolbar";
import {
  PAGES_FOLLOW_DELAY,
  PAGES_PADDING,
  drawnRange,
  pageAspect,
  pageStep,
  pagesGeometry,
  pageTop,
  sameRange,
  scrollToReveal,
  slotCount,
  visibleRange,
  type PageRange,
  type PagesGeometry,
} from "./pagesGeometry";
import { useElementSize } from "./useElementSize";

/** What the panel needs of the preview service. */
export interface PagesPreview {
  activate(): () => void;
  readonly result: ReadonlySignal<PreviewResult | null>;
  readonly stale: ReadonlySignal<boolean>;
  readonly mode: ReadonlySignal<PreviewMode>;
  setMode(mode: PreviewMode): void;
}

export interface PagesPanelSource {
  store: Pick<BookStore, "book" | "activeDocId" | "setActiveDocument">;
  preview: PagesPreview;
  /** Exports the braille PDF of the scope shown. */
  exportPdf(host: HostAdapter, announce: (message: string) => void): Promise<void>;
}

export interface PagesViewProps extends PagesPanelSource {
  host: HostAdapter;
  announce: (message: string) => void;
}

const pageSlotId = (index: number) => `pages-page-${index}`;

/** The row a page opens at: its first block's row, else the first row, in book order, laid out on it. */
function firstRowOfPage(result: PreviewResult, index: number, book: Book): string | null {
  const first = result.pages[index]?.blocks[0]?.itemId;
  if (first) return first;
  let found: string | null = null;
  walkDocuments(book.documents, (node) => {
    if (found) return;
    found = node.items.find((row) => result.pageOfRow.get(row.id) === index)?.id ?? null;
  });
  return found;
}

function documentOfRow(book: Book, rowId: string): DocumentNode | null {
  let owner: DocumentNode | null = null;
  walkDocuments(book.documents, (node) => {
    if (!owner && node.items.some((row) => row.id === rowId)) owner = node;
  });
  return owner;
}

/** What the last render drew, and the sizes it drew with. */
interface Shown {
  drawn: PageRange | null;
  visible: PageRange | null;
  listHeight: number;
  pitch: number;
  count: number;
}

export function PagesView({ host, announce, store, preview, exportPdf }: PagesViewProps) {
  const list = useRef<HTMLDivElement>(null);
  const { width: listWidth, height: listHeight } = useElementSize(list);
  // The latest scroll position; the view is drawn again only when that changes which pages are drawn or in view.
  const scrollTop = useRef(0);
  const shown = useRef<Shown | null>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const [focusedPage, setFocusedPage] = useState<number | null>(null);
  const [exporting, setExporting] = useState(false);
  const lastUserScroll = useRef(0);
  const focusInside = useRef(false);
  const leaving = useRef(false);
  const previousGeometry = useRef<PagesGeometry | null>(null);
  const slotEvents = useRef<SlotEvents>({ focus() {}, open() {} });

  useEffect(() => preview.activate(), [preview]);

  const result = preview.result.value;
  const mode = preview.mode.value;
  const pages = result?.pages ?? [];
  const count = pages.length;
  const geometry = pagesGeometry(listWidth, pageAspect(result?.ctx), count);
  const currentRow = useCurrentRow();
  const currentPage = currentRow !== null && result ? (result.pageOfRow.get(currentRow) ?? null) : null;
  const range = drawnRange(scrollTop.current, listHeight, geometry.pitch, count);
  const inView = visibleRange(scrollTop.current, listHeight, geometry.pitch, count);
  shown.current = { drawn: range, visible: inView, listHeight, pitch: geometry.pitch, count };

  /** Takes the list's scroll position, drawing again when other pages come near or into view. */
  const followScroll = (top: number) => {
    scrollTop.current = top;
    const last = shown.current;
    if (!last) return;
    const { listHeight: height, pitch, count: pages } = last;
    if (!sameRange(last.drawn, drawnRange(top, height, pitch, pages)) || !sameRange(last.visible, visibleRange(top, height, pitch, pages))) redraw(0);
  };

  // The scroll position is read at most once per frame; scrolling, wheel, touch and presses are the user's.
  useEffect(() => {
    const element = list.current;
    if (!element) return;
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        followScroll(element.scrollTop);
      });
    };
    const onUserInput = () => {
      lastUserScroll.current = Date.now();
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    for (const type of ["wheel", "touchmove", "mousedown"]) element.addEventListener(type, onUserInput, { passive: true });
    return () => {
      cancelAnimationFrame(frame);
      element.removeEventListener("scroll", onScroll);
      for (const type of ["wheel", "touchmove", "mousedown"]) element.removeEventListener(type, onUserInput);
    };
  }, []);

  const scrollTo = (top: number) => {
    const element = list.current;
    if (!element) return;
    element.scrollTop = top;
    followScroll(element.scrollTop);
  };

  const reveal = (index: number) => {
    const element = list.current;
    if (!element) return;
    const top = scrollToReveal(index, geometry, element.scrollTop, listHeight);
    if (top !== null) scrollTo(top);
  };

  // A new width keeps the same page in view.
  useLayoutEffect(() => {
    const before = previousGeometry.current;
    previousGeometry.current = geometry;
    const element = list.current;
    if (!element || !before || before.pageWidth === geometry.pageWidth || before.pitch === 0) return;
    const aspect = pageAspect(result?.ctx);
    scrollTo(element.scrollTop * ((geometry.pageWidth * aspect + 12) / (before.pageWidth * aspect + 12)));
  }, [geometry.pageWidth]);

  // Follow the row being edited, unless the user scrolled the list a moment ago.
  useEffect(() => {
    if (currentPage === null || listWidth === 0) return;
    if (Date.now() - lastUserScroll.current < PAGES_FOLLOW_DELAY) return;
    reveal(currentPage);
  }, [currentPage, listWidth, count]);

  // A focused page whose slot was drawn again after scrolling gets the focus back. One that
  // scrolled away takes the focus with it, though its slot now shows another page.
  useLayoutEffect(() => {
    if (!focusInside.current || focusedPage === null) return;
    const slot = document.getElementById(pageSlotId(focusedPage));
    const active = document.activeElement;
    if (slot && active !== slot && list.current?.contains(slot)) slot.focus({ preventScroll: true });
    else if (!slot && active instanceof HTMLElement && active.getAttribute("role") === "option" && list.current?.contains(active)) {
      leaving.current = true;
      active.blur();
      leaving.current = false;
    }
  });

  const openPage = (index: number) => {
    if (!result) return;
    const book = store.book.peek();
    const rowId = firstRowOfPage(result, index, book);
    if (!rowId) return;
    lastUserScroll.current = 0;
    const owner = documentOfRow(book, rowId);
    if (owner && owner.id !== store.activeDocId.peek()) store.setActiveDocument(owner.id);
    requestAnimationFrame(() => jumpToRow(rowId));
    announce(formatMessage("editor.pageLabel", "Page {page}", { page: index + 1 }));
  };

  const moveTo = (index: number) => {
    const target = Math.max(0, Math.min(count - 1, index));
    focusInside.current = true;
    setFocusedPage(target);
    lastUserScroll.current = 0;
    reveal(target);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (count === 0) return;
    const from = focusedPage ?? currentPage ?? 0;
    const pageList: PageListKeys = { openPage: () => openPage(from) };
    if (runKey(PAGES_KEY_SCOPE, event, { typing: false, field: false }, pageList)) return;
    // The arrows, the page keys, Home and End move through the pages.
    const step = pageStep(listHeight, geometry.pitch);
    switch (event.key) {
      case "ArrowDown":
      case "ArrowRight":
        moveTo(from + 1);
        break;
      case "ArrowUp":
      case "ArrowLeft":
        moveTo(from - 1);
        break;
      case "PageDown":
        moveTo(from + step);
        break;
      case "PageUp":
        moveTo(from - step);
        break;
      case "Home":
        moveTo(0);
        break;
      case "End":
        moveTo(count - 1);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  const runExport = useCallback(async () => {
    setExporting(true);
    try {
      await exportPdf(host, announce);
    } catch (error) {
      console.error("PDF export failed", error);
    } finally {
      setExporting(false);
    }
  }, [host, announce, exportPdf]);

  const tabStop = focusedPage ?? currentPage ?? 0;
  slotEvents.current = {
    focus(index) {
      focusInside.current = true;
      setFocusedPage(index);
    },
    open: openPage,
  };
  const slots = [];
  // Nothing is drawn before the list has its size: the pages would be painted twice.
  if (range && result && listWidth > 0) {
    // A page coming into the list takes over the slot of one that left it, canvas and all:
    // scrolling then makes no new canvases.
    const pool = slotCount(listHeight, geometry.pitch);
    for (let i = range.first; i <= range.last; i++) {
      slots.push(
        <PageSlot
          key={i % pool}
          index={i}
          current={i === currentPage}
          tabStop={i === tabStop}
          pitch={geometry.pitch}
          width={geometry.pageWidth}
          height={geometry.pageHeight}
          page={pages[i]}
          ctx={result.ctx}
          mode={mode}
          eager={inView !== null && i >= inView.first && i <= inView.last}
          events={slotEvents}
        />,
      );
    }
  }

  return (
    <div class="pages-panel">
      <PagesToolbar preview={preview} count={count} buildMs={result?.buildMs ?? null} mode={mode} exporting={exporting} onExport={runExport} />
      <div
        ref={list}
        class="pages-panel__list"
        role="listbox"
        aria-label={formatMessage("pages.label", "Page preview")}
        onKeyDown={onKeyDown}
        onFocusOut={(event) => {
          // A page that scrolled away keeps the focus with it.
          if (!leaving.current && (event.target as Element).isConnected) focusInside.current = false;
        }}
      >
        {!result ? (
          <div class="pages-panel__empty">{formatMessage("pages.building", "Building preview…")}</div>
        ) : count === 0 ? (
          <div class="pages-panel__empty">{formatMessage("pages.empty", "Nothing to print yet.")}</div>
        ) : (
          <div class="pages-panel__canvas" style={{ height: `${geometry.canvasHeight}px` }}>
            {slots}
          </div>
        )}
      </div>
    </div>
  );
}


interface SlotEvents {
  focus(index: number): void;
  open(index: number): void;
}

interface PageSlotProps {
  index: number;
  current: boolean;
  tabStop: boolean;
  pitch: number;
  width: number;
  height: number;
  page: BraillePage;
  ctx: PageDrawContext;
  mode: PreviewMode;
  eager: boolean;
  /** The view's latest handlers: the same object from render to render, so unchanged slots are not drawn again. */
  events: { readonly current: SlotEvents };
}

/** One page in the list, drawn again only when something it shows changes. */
const PageSlot = memo(function PageSlot({ index, current, tabStop, pitch, width, height, page, ctx, mode, eager, events }: PageSlotProps) {
  return (
    <div
      id={pageSlotId(index)}
      class={`pages-panel__slot${current ? " pages-panel__slot--current" : ""}`}
      role="option"
      aria-selected={current}
      aria-label={
        current
          ? formatMessage("pages.pageCurrent", "Page {page} (current)", { page: index + 1 })
          : formatMessage("editor.pageLabel", "Page {page}", { page: index + 1 })
      }
      tabIndex={tabStop ? 0 : -1}
      style={{ top: `${pageTop(index, pitch)}px`, left: `${PAGES_PADDING}px`, height: `${height}px` }}
      onFocus={() => events.current.focus(index)}
      onClick={() => events.current.open(index)}
    >
      <span class="pages-panel__number" aria-hidden="true">
        {index + 1}
      </span>
      <div class="pages-panel__page" style={{ width: `${width}px`, height: `${height}px` }}>
        <PagePicture page={page} index={index} ctx={ctx} mode={mode} width={width} height={height} eager={eager} />
      </div>
    </div>
  );
});
