// The source images of the open book: one asset per image content, shared by
// every document that shows it, with an object URL for the views. An image is
// written to the autosave at once when it first comes in (images of documents
// added together go in one write with those documents), never again by the
// debounced saves, and leaves the map and the autosave when no document shows it
// any more.
import { signal } from "@preact/signals";
import { assetContentId, createAssetUrl, readBlobBytes, revokeAssetUrl } from "./assets";
import { logWriteFailure, type AutosaveStore, type StoredAsset } from "./autosave";
import type { BookImage } from "./bookFile";
import { walkDocuments, type Asset, type DocumentNode, type SourceImage } from "./model";

export interface SourceImageInfo {
  mime: string;
  width: number;
  height: number;
  name?: string;
}

export function sourceImageOf(assetId: string, info: SourceImageInfo): SourceImage {
  const source: SourceImage = { assetId, mime: info.mime, width: info.width, height: info.height, rotation: 0 };
  if (info.name) source.name = info.name;
  return source;
}

export function assetOf(id: string, mime: string, blob: Blob): Asset {
  return { id, mime, blob, url: createAssetUrl(blob) };
}

function blobOf(bytes: Uint8Array, mime: string): Blob {
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime });
}

/** An image made ready to become an asset: its content id and its bytes as a blob. */
export interface PreparedImage {
  id: string;
  mime: string;
  blob: Blob;
  /** Set when its write to the autosave was started ahead of its document; settles when it is done or left to the next write. */
  written?: Promise<void>;
}

/** Lets the bytes go: the blob holds them from here on. */
export function prepareImage(bytes: Uint8Array, mime: string): PreparedImage {
  return { id: assetContentId(bytes), mime, blob: blobOf(bytes, mime) };
}

/** Assets of a book's images, the first of each id. */
export function assetMapOf(images: BookImage[]): Map<string, Asset> {
  const map = new Map<string, Asset>();
  for (const image of images) {
    if (map.has(image.id)) continue;
    map.set(image.id, assetOf(image.id, image.mime, blobOf(image.bytes, image.mime)));
  }
  return map;
}

/** Images to add together; `publish` puts their assets in place; `stored` are the new ones still to write. */
export interface ImageBatch {
  ids: (string | undefined)[];
  publish(): void;
  stored: StoredAsset[];
}

export class SourceImages {
  readonly assets = signal<ReadonlyMap<string, Asset>>(new Map());

  constructor(
    private readonly storage: AutosaveStore,
    /** Writes an image at once; a failure is the writer's to keep and try again. */
    private readonly writeAsset: (asset: StoredAsset) => Promise<void>,
  ) {}

  urlOf(node: DocumentNode): string | null {
    if (!node.source) return null;
    return this.assets.peek().get(node.source.assetId)?.url ?? null;
  }

  /** The image's asset id; a new content gets its asset now and its write is started (null when it was there); the write never fails. */
  add(bytes: Uint8Array, mime: string): { id: string; written: Promise<void> | null } {
    const id = assetContentId(bytes);
    if (this.assets.peek().has(id)) return { id, written: null };
    const blob = blobOf(bytes, mime);
    const map = new Map(this.assets.peek());
    map.set(id, assetOf(id, mime, blob));
    this.assets.value = map;
    return { id, written: this.writeAsset({ id, mime, blob }) };
  }

  /** Assets for many images at once, put in place by one `publish`; the caller writes the new ones. */
  addMany(images: (PreparedImage | undefined)[]): ImageBatch {
    const assets = new Map(this.assets.peek());
    const stored: StoredAsset[] = [];
    const ids = images.map((image) => {
      if (!image) return undefined;
      const { id, mime, blob } = image;
      if (!assets.has(id)) {
        assets.set(id, assetOf(id, mime, blob));
        if (!image.written) stored.push({ id, mime, blob });
      }
      return id;
    });
    return {
      ids,
      publish: () => {
        if (assets.size !== this.assets.peek().size) this.assets.value = assets;
      },
      stored,
    };
  }

  /** Lets go of every asset that no document's source names: its URL, its place in the map, its stored copy. */
  releaseUnused(documents: DocumentNode[]): void {
    const used = new Set<string>();
    walkDocuments(documents, (node) => {
      if (node.source) used.add(node.source.assetId);
    });
    const current = this.assets.peek();
    let next: Map<string, Asset> | null = null;
    for (const [id, asset] of current) {
      if (used.has(id)) continue;
      next ??= new Map(current);
      next.delete(id);
      revokeAssetUrl(asset.url);
      this.storage.deleteAsset(id).catch((error) => logWriteFailure("deleting an image", error));
    }
    if (next) this.assets.value = next;
  }

  /** Before another book's assets replace these. */
  revokeAllUrls(): void {
    for (const asset of this.assets.peek().values()) revokeAssetUrl(asset.url);
  }

  /**
   * Brings back the images of documents carried over from a replaced book, with
   * new URLs, and stores them again; a document whose image is not among `earlier`
   * loses its source.
   */
  adopt(docs: DocumentNode[], earlier: ReadonlyMap<string, Asset>): void {
    const assets = new Map(this.assets.peek());
    walkDocuments(docs, (node) => {
      const id = node.source?.assetId;
      if (id === undefined || assets.has(id)) return;
      const early = earlier.get(id);
      if (!early) {
        delete node.source;
        return;
      }
      revokeAssetUrl(early.url);
      assets.set(id, assetOf(id, early.mime, early.blob));
      void this.writeAsset({ id, mime: early.mime, blob: early.blob });
    });
    if (assets.size !== this.assets.peek().size) this.assets.value = assets;
  }

  /** Every asset as the autosave stores it. */
  stored(): StoredAsset[] {
    return [...this.assets.peek().values()].map((a) => ({ id: a.id, mime: a.mime, blob: a.blob }));
  }

  /** The bytes of the images the documents show, each once, in walk order; a missing asset is left out. */
  async forFile(documents: DocumentNode[]): Promise<Map<string, { mime: string; bytes: Uint8Array }>> {
    const assets = this.assets.peek();
    const images = new Map<string, { mime: string; bytes: Uint8Array }>();
    const ids: string[] = [];
    walkDocuments(documents, (node) => {
      const id = node.source?.assetId;
      if (id !== undefined && assets.has(id) && !ids.includes(id)) ids.push(id);
    });
    for (const id of ids) {
      const asset = assets.get(id)!;
      images.set(id, { mime: asset.mime, bytes: await readBlobBytes(asset.blob) });
    }
    return images;
  }
}
