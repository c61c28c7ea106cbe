// The Source panel: the active document's source image, turned and zoomed, and
// adding, replacing or removing it by the file dialog, paste or drop.
import { useRef, useState } from "preact/hooks";
import { imageMimeFromFileName } from "../book";
import { runKey, shortcutOf } from "../editor";
import type { HostAdapter } from "../host";
import { formatMessage } from "../i18n";
import { activeNodeOf, type SourcePanelSource } from "./bookPort";
import { SOURCE_KEY_SCOPE, type SourceZoomView } from "./sourceActions";
import { fileNameOf, stageLayout, zoomIn, zoomOut, type SourceZoom } from "./sourceGeometry";
import { useElementSize } from "./useElementSize";

export interface SourceViewProps extends SourcePanelSource {
  host: HostAdapter;
  announce: (message: string) => void;
}

const SOURCE_IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "webp"];

interface PickedImage {
  bytes: Uint8Array;
  mime: string | null;
  name: string;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

async function pickedFile(file: File): Promise<PickedImage> {
  return { bytes: new Uint8Array(await file.arrayBuffer()), mime: file.type || null, name: file.name };
}

/** The first file of a paste or drop whose type is an image, else null. */
function firstImage(items: DataTransferItemList | undefined): File | null {
  for (const item of items ?? []) {
    if (item.kind === "file" && item.type.startsWith("image/")) return item.getAsFile();
  }
  return null;
}

/** The first image on the system clipboard, named as a pasted image file is. */
async function clipboardImage(): Promise<PickedImage | null> {
  if (typeof navigator === "undefined" || typeof navigator.clipboard?.read !== "function") return null;
  try {
    for (const item of await navigator.clipboard.read()) {
      const type = item.types.find((t) => t.startsWith("image/"));
      if (!type) continue;
      const blob = await item.getType(type);
      return { bytes: new Uint8Array(await blob.arrayBuffer()), mime: type, name: `image.${type === "image/jpeg" ? "jpg" : type.slice("image/".length)}` };
    }
  } catch (error) {
    // Refused or unreadable: the paste had no image.
    console.warn("The clipboard could not be read", error);
  }
  return null;
}

/** A toolbar button showing a glyph, named by its label; the tooltip adds the shortcut. */
function IconButton(props: { glyph: string; label: string; shortcut?: string; disabled: boolean; onClick(): void }) {
  return (
    <button
      type="button"
      disabled={props.disabled}
      title={props.shortcut ? `${props.label} (${props.shortcut})` : props.label}
      aria-label={props.label}
      onClick={props.onClick}
    >
      {props.glyph}
    </button>
  );
}

export function SourceView({ host, announce, store, normalise }: SourceViewProps) {
  // The URL of an image comes from the asset map; read it so a newly stored image shows.
  void store.assets.value;
  const node = activeNodeOf(store);
  const source = node?.source ?? null;
  const url = node ? store.sourceImageUrl(node) : null;
  const viewport = useRef<HTMLDivElement>(null);
  const viewportSize = useElementSize(viewport);
  const [busyCount, setBusyCount] = useState(0);
  const [dragOver, setDragOver] = useState(false);
  // Another document or another image starts again at "fit".
  const imageKey = `${node?.id ?? ""}\n${source?.assetId ?? ""}`;
  const zoomOf = useRef<{ key: string; zoom: SourceZoom }>({ key: imageKey, zoom: "fit" });
  if (zoomOf.current.key !== imageKey) zoomOf.current = { key: imageKey, zoom: "fit" };
  const zoom = zoomOf.current.zoom;
  const [, redraw] = useState(0);
  const setZoom = (next: SourceZoom) => {
    zoomOf.current = { key: imageKey, zoom: next };
    redraw((n) => n + 1);
  };
  const busy = busyCount > 0;
  const title = formatMessage("source.title", "Source image");

  const take = async (load: () => Promise<PickedImage | null>) => {
    if (!node) return;
    const docId = node.id;
    const replacing = source !== null;
    setBusyCount((n) => n + 1);
    try {
      const picked = await load();
      if (!picked) return;
      const image = await normalise(picked.bytes, picked.mime);
      const stored = await store.setSourceImage(docId, image.bytes, {
        mime: image.mime,
        width: image.width,
        height: image.height,
        name: picked.name,
      });
      // The document was deleted meanwhile: nothing was stored.
      if (!stored) return;
      announce(
        replacing
          ? formatMessage("source.replaced", "Source image replaced: {name}", { name: picked.name })
          : formatMessage("source.added", "Source image added: {name}", { name: picked.name }),
      );
    } catch (error) {
      const message = formatMessage("source.unusable", "Could not use this image: {error}", { error: messageOf(error) });
      await host.dialogs.alert(message, title).catch((failure) => console.error(message, failure));
    } finally {
      setBusyCount((n) => n - 1);
    }
  };

  const addOrReplace = () => {
    if (busy) return;
    void take(async () => {
      const filter = { name: formatMessage("file.filter.images", "Images"), extensions: SOURCE_IMAGE_EXTENSIONS };
      const chosen = await host.fileSystem.openFile([filter]);
      if (!chosen) return null;
      const name = fileNameOf(chosen.path);
      return { bytes: chosen.data, mime: imageMimeFromFileName(name), name };
    });
  };

  const remove = async () => {
    if (busy || !node?.source) return;
    const question = formatMessage("source.removeQuestion", 'Remove the source image of "{name}"?', { name: node.name });
    if (!(await host.dialogs.confirm(question, formatMessage("source.removeTitle", "Remove source image")))) return;
    store.removeSourceImage(node.id);
    announce(formatMessage("source.removed", "Source image removed"));
  };

  const layout = source ? stageLayout(source, source.rotation, viewportSize, zoom) : null;
  const stepIn = () => {
    const next = layout && zoomIn(layout.factor);
    if (next !== null && next !== undefined) setZoom(next);
  };
  const stepOut = () => {
    const next = layout && zoomOut(layout.factor);
    if (next !== null && next !== undefined) setZoom(next);
  };

  // The zoom keys act while an image is shown.
  const onKeyDown = (event: KeyboardEvent) => {
    if (!layout) return;
    const view: SourceZoomView = { zoomIn: stepIn, zoomOut: stepOut, fit: () => setZoom("fit") };
    runKey(SOURCE_KEY_SCOPE, event, { typing: false, field: false }, view);
  };

  const onWheel = (event: WheelEvent) => {
    if (!event.ctrlKey || !layout) return;
    event.preventDefault();
    if (event.deltaY < 0) stepIn();
    else if (event.deltaY > 0) stepOut();
  };

  const onPaste = (event: ClipboardEvent) => {
    const file = firstImage(event.clipboardData?.items);
    if (file) {
      event.preventDefault();
      void take(() => pickedFile(file));
      return;
    }
    // This web view leaves an image copied elsewhere out of the paste event;
    // the clipboard API, asked during the paste, hands it over.
    void clipboardImage().then((picked) => picked && take(async () => picked));
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragOver(false);
    const file = event.dataTransfer?.files[0];
    if (file && file.type.startsWith("image/")) void take(() => pickedFile(file));
  };

  const onDragLeave = (event: DragEvent) => {
    // Moving between the panel's own elements is not leaving it.
    const to = event.relatedTarget;
    if (to instanceof Node && (event.currentTarget as Node).contains(to)) return;
    setDragOver(false);
  };

  const percent = layout ? `${Math.round(layout.factor * 100)}%` : "";
  const noImage = !source;
  const status = source
    ? `${source.name ? `${source.name} · ` : ""}${source.width}×${source.height}${source.rotation ? ` · ${source.rotation}°` : ""}`
    : "";

  return (
    <div
      class={`source-panel${dragOver ? " source--drag-over" : ""}`}
      onKeyDown={onKeyDown}
      onPaste={onPaste}
      onDragOver={(event) => {
        event.preventDefault();
        setDragOver(true);
      }}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
    >
      <div class="source-panel__toolbar" role="toolbar" aria-label={formatMessage("source.actions", "Source image actions")}>
        {source ? (
          <button type="button" disabled={busy} title={formatMessage("source.replaceTitle", "Replace image…")} onClick={addOrReplace}>
            <span aria-hidden="true">⇄ </span>
            {formatMessage("source.replace", "Replace…")}
          </button>
        ) : (
          <button type="button" disabled={busy} title={formatMessage("source.addTitle", "Add image…")} onClick={addOrReplace}>
            <span aria-hidden="true">＋ </span>
            {formatMessage("source.add", "Add…")}
          </button>
        )}
        <IconButton glyph="🗑" label={formatMessage("source.remove", "Remove image")} disabled={busy || noImage} onClick={() => void remove()} />
        <span class="source-panel__spacer" />
        <IconButton
          glyph="↶"
          label={formatMessage("common.rotateLeft", "Rotate left")}
          disabled={noImage}
          onClick={() => node && store.rotateSourceImage(node.id, -90)}
        />
        <IconButton
          glyph="↷"
          label={formatMessage("common.rotateRight", "Rotate right")}
          disabled={noImage}
          onClick={() => node && store.rotateSourceImage(node.id, 90)}
        />
        <span class="source-panel__spacer" />
        <IconButton glyph="−" label={formatMessage("common.zoomOut", "Zoom out")} shortcut={shortcutOf("source.zoomOut")} disabled={noImage} onClick={stepOut} />
        <button
          type="button"
          class="source-panel__zoom"
          disabled={noImage}
          aria-pressed={zoom === "fit" && !noImage}
          title={
            zoom === "fit"
              ? formatMessage("source.actualSize", "Actual size (100%)")
              : formatMessage("source.fitToPanel", "Fit to panel ({key})", { key: shortcutOf("source.fit") ?? "" })
          }
          onClick={() => setZoom(zoom === "fit" ? 1 : "fit")}
        >
          {zoom === "fit" ? `${formatMessage("common.fit", "Fit")} ${percent}`.trimEnd() : percent}
        </button>
        <IconButton glyph="＋" label={formatMessage("common.zoomIn", "Zoom in")} shortcut={shortcutOf("source.zoomIn")} disabled={noImage} onClick={stepIn} />
      </div>
      <div ref={viewport} class="source-panel__viewport" tabIndex={0} role="group" aria-label={title} onWheel={onWheel}>
        {source && layout ? (
          <div class="source-panel__stage" style={{ width: `${layout.stage.width}px`, height: `${layout.stage.height}px` }}>
            {url && (
              <img
                class="source-panel__image"
                src={url}
                alt={
                  source.name
                    ? formatMessage("source.altNamed", "Source image: {name}", { name: source.name })
                    : formatMessage("source.alt", "Source image of the exercise")
                }
                draggable={false}
                style={{
                  width: `${layout.image.width}px`,
                  height: `${layout.image.height}px`,
                  transform: `translate(-50%, -50%) rotate(${source.rotation}deg)`,
                }}
              />
            )}
          </div>
        ) : (
          <div class="source-panel__empty">
            <p>{formatMessage("source.emptyFor", "No source image for {name}.", { name: node?.name ?? "" })}</p>
            <p>{formatMessage("source.emptyHint", "Use Add…, paste an image (Ctrl+V) or drop a file here.")}</p>
          </div>
        )}
      </div>
      {source && <div class="source-panel__status">{status}</div>}
    </div>
  );
}
