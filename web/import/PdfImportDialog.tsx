// The PDF pages dialog: thumbnails of every page to pick from, a page range
// and the resolution the picked pages are rendered at.
import { memo } from "preact/compat";
import { useEffect, useId, useMemo, useRef, useState } from "preact/hooks";
import type { HostAdapter } from "../host";
import { formatMessage, formatNumber } from "../i18n";
import { DialogFrame } from "../output";
import { parsePageRange } from "./pageRange";
import { useNearView } from "./nearView";
import { importPdfPages, importRoom, pageLimitMessage, PDF_DEFAULT_DPI, PDF_RESOLUTIONS, pdfThumbnail, type OpenedPdf } from "./pdf";
import { importSession } from "./session";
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

const Tile = memo(function Tile(props: {
  page: number;
  thumb: Thumb | undefined;
  selected: boolean;
  toggle(page: number): void;
  track(element: Element | null): void;
}) {
  const { page, thumb, selected } = props;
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
  const limitId = useId();
  const all = useMemo(() => Array.from({ length: pdf.pageCount }, (_, i) => i + 1), [pdf]);
  const [selected, setSelected] = useState<ReadonlySet<number>>(() => new Set(all));
  const [range, setRange] = useState("");
  const [dpi, setDpi] = useState<number>(PDF_DEFAULT_DPI);
  // Only the tiles near the view hold their thumbnails; a failure is remembered.
  const [thumbs, setThumbs] = useState<ReadonlyMap<number, Thumb>>(new Map());
  const { near, track } = useNearView<number>((tile) => tile.closest(".pdf-dialog__grid"));
  /** The page whose thumbnail is being drawn. */
  const [asking, setAsking] = useState<number | null>(null);
  const nearNow = useRef(near);
  nearNow.current = near;
  const [importing, setImporting] = useState(false);
  const [tileCount, setTileCount] = useState(Math.min(FIRST_TILES, pdf.pageCount));

  const tilesIn = tileCount >= Math.min(pdf.pageCount, TILES_BEFORE_THUMBS);
  // Refused before anything is rendered: more pages than the import holds at once.
  const room = importRoom();
  const tooMany = selected.size > room;

  // Tiles that went far from the view let their thumbnails go (their canvases
  // free the pixels); a failure stays said.
  useEffect(() => {
    const far = [...thumbs].filter(([page, thumb]) => thumb && !near.has(page));
    if (far.length === 0) return;
    // Shown ones belong to their canvases already; one not yet shown goes here.
    for (const [, thumb] of far) thumb?.close();
    setThumbs((before) => new Map([...before].filter(([page, thumb]) => thumb === null || near.has(page))));
  }, [near, thumbs]);

  // Thumbnails one at a time, the first page near the view that has none
  // first, once the grid's first steps are in (the first page's fonts then
  // load apart from the grid's layout); drawing stops with the dialog.
  const stopped = useRef(false);
  useEffect(
    () => () => {
      stopped.current = true;
    },
    [],
  );
  useEffect(() => {
    if (!tilesIn || asking !== null) return;
    const page = [...near].sort((a, b) => a - b).find((p) => !thumbs.has(p));
    if (page === undefined) return;
    setAsking(page);
    void pdfThumbnail(pdf, page).then(
      (bitmap): Thumb => bitmap,
      (failure): Thumb => {
        console.error(`import: thumbnail of page ${page} of ${pdf.name}.pdf`, failure);
        return null;
      },
    ).then((thumb) => {
      if (stopped.current) return thumb?.close();
      setAsking(null);
      if (thumb && !nearNow.current.has(page)) return thumb.close();
      setThumbs((before) => new Map(before).set(page, thumb));
    });
  }, [pdf, tilesIn, near, thumbs, asking]);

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

  const cancel = () => {
    if (!importing) onCancel();
  };

  const startImport = async () => {
    const pages = [...selected].sort((a, b) => a - b);
    if (pages.length === 0 || importing || pages.length > importRoom()) return;
    setImporting(true);
    try {
      onDone(await importPdfPages(pdf, pages, dpi));
    } catch (failure) {
      console.error(`import: ${pdf.name}.pdf`, failure);
      await host.dialogs.alert(
        failure instanceof Error ? failure.message : String(failure),
        formatMessage("import.pdfTitle", "Import PDF pages"),
      );
    } finally {
      setImporting(false);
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
          <Tile key={page} page={page} thumb={thumbs.get(page)} selected={selected.has(page)} toggle={toggle} track={track(page)} />
        ))}
      </div>
      {tooMany && (
        <p id={limitId} class="pdf-dialog__limit">
          {pageLimitMessage(importSession.pages.value.length)}
        </p>
      )}
      <div class="print-dialog__actions">
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" disabled={importing} onClick={cancel}>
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
