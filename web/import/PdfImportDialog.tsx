// The PDF pages dialog: thumbnails of every page to pick from, a page range
// and the resolution the picked pages are rendered at.
import { signal, type Signal } from "@preact/signals";
import { memo } from "preact/compat";
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { HostAdapter } from "../host";
import { formatMessage, formatNumber } from "../i18n";
import { DialogFrame } from "../output";
import { parsePageRange } from "./pageRange";
import { nearTracker } from "./nearView";
import { importPdfPages, importRoom, pageLimitMessage, PDF_DEFAULT_DPI, PDF_RESOLUTIONS, pdfThumbnail, type OpenedPdf } from "./pdf";
import { importSession } from "./session";
import { importStats } from "./stats";
import { ThumbCanvas } from "./ThumbCanvas";

export interface PdfImportDialogProps {
  pdf: OpenedPdf;
  host: HostAdapter;
  onDone(count: number): void;
  onCancel(): void;
}

/** A thumbnail's pixels, taken over by its tile, or null when the page could not be drawn. */
type Thumb = ImageBitmap | null;

/** Tiles put in the grid at a time: a long PDF's grid fills in steps, never in one long task. */
const TILE_STEP = 40;
/** Tiles in the dialog's first frame, so that it shows at once. */
const FIRST_TILES = 8;
/** Tiles in the grid before the first thumbnail; a longer PDF's grid goes on filling meanwhile. */
const TILES_BEFORE_THUMBS = 5 * TILE_STEP;

/**
 * The thumbnails of the tiles near the view, drawn one at a time, the first
 * page near the view that has none first. Each tile follows its own
 * thumbnail, so one that arrives renders that tile alone. A failure is
 * remembered; a tile that goes far from the view lets its pixels go.
 */
class Thumbnails {
  private readonly near = new Set<number>();
  private readonly thumbs = new Map<number, Signal<Thumb | undefined>>();
  private asking = false;
  private started = false;
  private stopped = false;

  constructor(private readonly pdf: OpenedPdf) {}

  /** The page's thumbnail: undefined while it has none. */
  of(page: number): Signal<Thumb | undefined> {
    let thumb = this.thumbs.get(page);
    if (!thumb) this.thumbs.set(page, (thumb = signal<Thumb | undefined>(undefined)));
    return thumb;
  }

  setNear(page: number, isNear: boolean): void {
    if (isNear) this.near.add(page);
    else {
      this.near.delete(page);
      const thumb = this.thumbs.get(page);
      // Shown ones belong to their canvases already; one not yet shown goes here.
      if (thumb?.peek()) {
        thumb.peek()!.close();
        thumb.value = undefined;
      }
    }
    this.next();
  }

  /** Starts drawing, once the grid's first steps are in (the first page's fonts then load apart from the grid's layout). */
  start(): void {
    this.started = true;
    this.next();
  }

  /** Stops drawing: a thumbnail that comes later is let go. */
  stop(): void {
    this.stopped = true;
  }

  private next(): void {
    if (!this.started || this.stopped || this.asking) return;
    const page = [...this.near].sort((a, b) => a - b).find((p) => this.of(p).peek() === undefined);
    if (page === undefined) return;
    this.asking = true;
    void pdfThumbnail(this.pdf, page).then(
      (bitmap): Thumb => bitmap,
      (failure): Thumb => {
        console.error(`import: thumbnail of page ${page} of ${this.pdf.name}.pdf`, failure);
        return null;
      },
    ).then((thumb) => {
      if (this.stopped) return thumb?.close();
      this.asking = false;
      if (thumb && !this.near.has(page)) thumb.close();
      else this.of(page).value = thumb;
      this.next();
    });
  }
}

const Tile = memo(function Tile(props: {
  page: number;
  thumbs: Thumbnails;
  selected: boolean;
  toggle(page: number): void;
  track(element: Element | null): void;
}) {
  importStats.tileRenders++;
  const { page, selected } = props;
  const thumb = props.thumbs.of(page).value;
  return (
    <label ref={props.track} class={selected ? "pdf-dialog__tile pdf-dialog__tile--selected" : "pdf-dialog__tile"}>
      <input type="checkbox" checked={selected} onChange={() => props.toggle(page)} />
      {thumb ? (
        <ThumbCanvas class="pdf-dialog__thumb" bitmap={thumb} />
      ) : thumb === null ? (
        // Said in words, on screen and as the name of the page's tile.
        <span
          class="pdf-dialog__thumb pdf-dialog__thumb--placeholder pdf-dialog__thumb--failed"
          role="img"
          aria-label={formatMessage("import.pdfThumbFailed", "This page could not be shown")}
        >
          <span aria-hidden="true">⚠</span>
          <span>{formatMessage("import.pdfThumbFailed", "This page could not be shown")}</span>
        </span>
      ) : (
        <span class="pdf-dialog__thumb pdf-dialog__thumb--placeholder" />
      )}
      <span class="pdf-dialog__page">{formatNumber(page)}</span>
    </label>
  );
});

export function PdfImportDialog({ pdf, host, onDone, onCancel }: PdfImportDialogProps) {
  importStats.pdfDialogRenders++;
  const limitId = useId();
  const all = useMemo(() => Array.from({ length: pdf.pageCount }, (_, i) => i + 1), [pdf]);
  const [selected, setSelected] = useState<ReadonlySet<number>>(() => new Set(all));
  const [range, setRange] = useState("");
  const [dpi, setDpi] = useState<number>(PDF_DEFAULT_DPI);
  // Only the tiles near the view hold their thumbnails.
  const thumbs = useMemo(() => new Thumbnails(pdf), [pdf]);
  const tracker = useMemo(
    () => nearTracker<number>((tile) => tile.closest(".pdf-dialog__grid"), (page, isNear) => thumbs.setNear(page, isNear)),
    [thumbs],
  );
  const [importing, setImporting] = useState(false);
  // Ends the running import: Cancel works at every moment.
  const running = useRef<AbortController | null>(null);
  const [tileCount, setTileCount] = useState(Math.min(FIRST_TILES, pdf.pageCount));

  const tilesIn = tileCount >= Math.min(pdf.pageCount, TILES_BEFORE_THUMBS);
  // Refused before anything is rendered: more pages than the import holds at
  // once. While it runs, the pages it adds neither count nor render the grid again.
  const tooMany = !importing && selected.size > importRoom();

  // Drawing and telling stop with the dialog.
  useLayoutEffect(
    () => () => {
      tracker.stop();
      thumbs.stop();
      running.current?.abort();
    },
    [tracker, thumbs],
  );
  useLayoutEffect(() => {
    if (tilesIn) thumbs.start();
  }, [thumbs, tilesIn]);

  useEffect(() => {
    if (tileCount >= pdf.pageCount) return;
    const timer = setTimeout(() => setTileCount((count) => Math.min(count + TILE_STEP, pdf.pageCount)));
    return () => clearTimeout(timer);
  }, [tileCount, pdf]);

  // Stable, so the tiles that did not change are not drawn again.
  const toggle = useMemo(
    () => (page: number) =>
      setSelected((before) => {
        const next = new Set(before);
        if (!next.delete(page)) next.add(page);
        return next;
      }),
    [],
  );

  // Closing the PDF (onCancel) ends what the reader is drawing at once; the
  // pages imported so far stay.
  const cancel = () => {
    running.current?.abort();
    onCancel();
  };

  const startImport = async () => {
    const pages = [...selected].sort((a, b) => a - b);
    if (pages.length === 0 || importing || pages.length > importRoom()) return;
    const controller = new AbortController();
    running.current = controller;
    setImporting(true);
    const title = formatMessage("import.pdfTitle", "Import PDF pages");
    try {
      const { added, failed } = await importPdfPages(pdf, pages, dpi, importSession, controller.signal);
      if (controller.signal.aborted) return;
      // Pages that could not be drawn are not imported: they are named, the others are.
      if (failed.length > 0) await host.dialogs.alert(failed.map((f) => f.message).join("\n"), title);
      onDone(added);
    } catch (failure) {
      if (controller.signal.aborted) return;
      console.error(`import: ${pdf.name}.pdf`, failure);
      await host.dialogs.alert(failure instanceof Error ? failure.message : String(failure), title);
    } finally {
      running.current = null;
      if (!controller.signal.aborted) setImporting(false);
    }
  };

  return (
    <DialogFrame
      class="print-dialog pdf-dialog"
      label={formatMessage("import.pdfTitle", "Import PDF pages")}
      title={formatMessage("import.pdfFrom", "Import pages from {name}.pdf", { name: pdf.name })}
      onClose={cancel}
    >
      <div class="pdf-dialog__controls">
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => setSelected(new Set(all))}>
          {formatMessage("docPicker.all", "All")}
        </button>
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => setSelected(new Set())}>
          {formatMessage("docPicker.none", "None")}
        </button>
        <label class="print-dialog__field pdf-dialog__range">
          <span class="print-dialog__label">{formatMessage("import.pages", "Pages")}</span>
          <input
            type="text"
            value={range}
            placeholder={formatMessage("import.rangePlaceholder", "e.g. 1-3, 7")}
            onInput={(e) => {
              const text = e.currentTarget.value;
              setRange(text);
              if (text.trim() !== "") setSelected(new Set(parsePageRange(text, pdf.pageCount)));
            }}
          />
        </label>
        <label class="print-dialog__field pdf-dialog__dpi">
          <span class="print-dialog__label">{formatMessage("import.resolution", "Resolution")}</span>
          <select value={String(dpi)} onChange={(e) => setDpi(Number(e.currentTarget.value))}>
            {PDF_RESOLUTIONS.map((value) => (
              <option key={value} value={String(value)}>{`${formatNumber(value)} DPI`}</option>
            ))}
          </select>
        </label>
        <span class="pdf-dialog__count" aria-live="polite">
          {/* A new element per text: the web view speaks an added element, not a changed text. */}
          <div key={selected.size}>
            {formatMessage("docPicker.count", "{selected} of {total} selected", { selected: selected.size, total: pdf.pageCount })}
          </div>
        </span>
      </div>
      <div class="pdf-dialog__grid" role="group" aria-label={formatMessage("import.pages", "Pages")}>
        {all.slice(0, tileCount).map((page) => (
          <Tile key={page} page={page} thumbs={thumbs} selected={selected.has(page)} toggle={toggle} track={tracker.track(page)} />
        ))}
      </div>
      {tooMany && (
        <p id={limitId} class="pdf-dialog__limit">
          {pageLimitMessage(importSession.pages.value.length)}
        </p>
      )}
      <div class="print-dialog__actions">
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={cancel}>
          {formatMessage("common.cancel", "Cancel")}
        </button>
        <button
          type="button"
          class="print-dialog__btn print-dialog__btn--ok"
          disabled={importing || selected.size === 0 || tooMany}
          aria-describedby={tooMany ? limitId : undefined}
          onClick={() => void startImport()}
        >
          {importing
            ? formatMessage("import.importing", "Importing…")
            : formatMessage("import.importPages", "Import {count, plural, one {# page} other {# pages}}", { count: selected.size })}
        </button>
      </div>
    </DialogFrame>
  );
}
