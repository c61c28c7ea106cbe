// The model behind the import dialog: the pages waiting to become documents,
// each an encoded page image with its thumbnail and its task rectangles, the
// current page and task, and the text of a running operation. A page is held
// encoded, so a long import holds a few hundred kilobytes a page; its pixels
// are decoded only where they are drawn, turned or cut.
import { computed, signal, type ReadonlySignal } from "@preact/signals";
import { formatMessage } from "../i18n";
import { clampRect, defaultTaskRect, rotateRectClockwise, type TaskRect } from "./geometry";
import { encodePage, letGoOfImages } from "./encodePool";
import {
  decodeStoredPage,
  makeThumbnail,
  releaseImage,
  rotateImageQuarter,
  type DecodedImage,
  type EncodedImage,
  type PagePixels,
} from "./images";

export interface ImportTask {
  id: string;
  name: string;
  /** In pixels of the page image, always clamped to the page. */
  rect: TaskRect;
  archetypeId?: string;
}

export interface ImportPage {
  id: string;
  name: string;
  /** The page's image file, its width and height those of the page. */
  image: EncodedImage;
  /** Owned by the page: revoked with it. */
  thumbUrl: string;
  tasks: ImportTask[];
}

export type TaskChanges = Partial<Pick<ImportTask, "rect" | "name" | "archetypeId">>;

/** The image operations the session uses; tests hand in their own. */
export interface PageImageOps {
  makeThumbnail(image: DecodedImage): Promise<string>;
  /** An object URL for a thumbnail made elsewhere. */
  thumbnailUrl(thumbnail: Blob): string;
  /** Takes the image over: its bitmap or pixels go once encoded, or when encoding fails. */
  encodePage(image: DecodedImage | PagePixels): Promise<EncodedImage>;
  decodePage(image: EncodedImage): Promise<DecodedImage>;
  rotateImageQuarter(image: DecodedImage, degrees: 90 | -90): Promise<DecodedImage>;
  releaseImage(image: DecodedImage): void;
  revokeUrl(url: string): void;
  /** Lets the pages' bytes go at once; nothing uses them afterwards. */
  letGo(images: EncodedImage[]): void;
}

const webImageOps: PageImageOps = {
  makeThumbnail,
  thumbnailUrl: (thumbnail) => URL.createObjectURL(thumbnail),
  encodePage,
  decodePage: decodeStoredPage,
  rotateImageQuarter,
  releaseImage,
  revokeUrl: (url) => URL.revokeObjectURL(url),
  letGo: letGoOfImages,
};

/**
 * Most pages that wait in the import at once. A waiting page holds its encoded
 * image and thumbnail, up to about a megabyte for a scan; a longer PDF is
 * imported in parts.
 */
export const MAX_IMPORT_PAGES = 500;

let idCounter = 0;

/** The prefix, the time in base 36 and one counter shared by pages and tasks. */
export function newImportId(prefix: string): string {
  return `${prefix}-${Date.now().toString(36)}-${(idCounter++).toString(36)}`;
}

/** Where a rectangle lands after its page turns clockwise `turns` quarter turns. */
function turnRect(rect: TaskRect, turns: number, width: number, height: number): TaskRect {
  for (let i = 0; i < turns; i++) {
    rect = rotateRectClockwise(rect, width, height);
    [width, height] = [height, width];
  }
  return rect;
}

export class ImportSession {
  readonly open = signal(false);
  readonly pages = signal<ImportPage[]>([]);
  readonly selectedPageId = signal<string | null>(null);
  readonly selectedTaskId = signal<string | null>(null);
  /** The progress text of a running operation; the dialog's buttons wait while it is set. */
  readonly busy = signal<string | null>(null);
  readonly selectedPage: ReadonlySignal<ImportPage | null> = computed(
    () => this.pages.value.find((p) => p.id === this.selectedPageId.value) ?? null,
  );
  readonly taskCount: ReadonlySignal<number> = computed(() =>
    this.pages.value.reduce((count, page) => count + page.tasks.length, 0),
  );
  /** The last turn asked for; the next one waits for it. */
  private turning: Promise<void> = Promise.resolve();

  constructor(private readonly ops: PageImageOps = webImageOps) {}

  show(): void {
    this.open.value = true;
  }

  /** Discards every page: their thumbnails' URLs are revoked, their bytes let go. */
  close(): void {
    const pages = this.pages.peek();
    for (const page of pages) this.release(page);
    this.ops.letGo(pages.map((page) => page.image));
    this.pages.value = [];
    this.selectedPageId.value = null;
    this.selectedTaskId.value = null;
    this.busy.value = null;
    this.open.value = false;
  }

  setBusy(text: string | null): void {
    this.busy.value = text;
  }

  /**
   * The page takes the decoded image over and keeps it encoded: the bitmap is
   * released once the thumbnail and the encoding are made, or when either fails.
   * A rendered PDF page comes as pixels with its thumbnail made.
   */
  async addPage(name: string, image: DecodedImage): Promise<ImportPage>;
  async addPage(name: string, image: PagePixels, thumbnail: Blob): Promise<ImportPage>;
  async addPage(name: string, image: DecodedImage | PagePixels, thumbnail?: Blob): Promise<ImportPage> {
    const { thumbUrl, encoded } = await this.encode(image, thumbnail);
    const page: ImportPage = { id: newImportId("page"), name, image: encoded, thumbUrl, tasks: [] };
    this.pages.value = [...this.pages.peek(), page];
    if (this.selectedPageId.peek() === null) this.selectedPageId.value = page.id;
    return page;
  }

  /**
   * A page that waited in the autosave, already encoded: its thumbnail is made
   * from it, and its tasks come back with new ids, clamped to the page.
   */
  async addEncodedPage(name: string, image: EncodedImage, tasks: Omit<ImportTask, "id">[]): Promise<ImportPage> {
    const decoded = await this.ops.decodePage(image);
    let thumbUrl: string;
    try {
      thumbUrl = await this.ops.makeThumbnail(decoded);
    } finally {
      this.releaseQuietly(decoded);
    }
    const page: ImportPage = {
      id: newImportId("page"),
      name,
      image,
      thumbUrl,
      tasks: tasks.map((task) => ({ ...task, id: newImportId("task"), rect: clampRect(task.rect, image.width, image.height) })),
    };
    this.pages.value = [...this.pages.peek(), page];
    if (this.selectedPageId.peek() === null) this.selectedPageId.value = page.id;
    return page;
  }

  removePage(pageId: string): void {
    const pages = this.pages.peek();
    const index = pages.findIndex((p) => p.id === pageId);
    if (index < 0) return;
    this.release(pages[index]);
    const rest = pages.filter((_, i) => i !== index);
    this.pages.value = rest;
    if (this.selectedPageId.peek() === pageId) {
      this.selectedPageId.value = (rest[index] ?? rest.at(-1))?.id ?? null;
      this.selectedTaskId.value = null;
    }
  }

  movePage(pageId: string, index: number): void {
    const pages = this.pages.peek();
    const page = pages.find((p) => p.id === pageId);
    if (!page) return;
    const rest = pages.filter((p) => p !== page);
    const at = Math.max(0, Math.min(index, rest.length));
    this.pages.value = [...rest.slice(0, at), page, ...rest.slice(at)];
  }

  selectPage(pageId: string): void {
    this.selectedPageId.value = pageId;
    this.selectedTaskId.value = null;
  }

  /**
   * Turns the page and its rectangles. Turns take their turn, one after
   * another, so each starts from the page the one before left; a turn that
   * fails leaves the page as it was.
   */
  rotatePage(pageId: string, degrees: 90 | -90 | 180): Promise<void> {
    const turn = this.turning.catch(() => {}).then(() => this.turnPage(pageId, degrees));
    this.turning = turn;
    return turn;
  }

  private async turnPage(pageId: string, degrees: 90 | -90 | 180): Promise<void> {
    const start = this.page(pageId);
    if (!start) return;
    let image = await this.ops.decodePage(start.image);
    const steps: (90 | -90)[] = degrees === 180 ? [90, 90] : [degrees];
    try {
      for (const step of steps) image = await this.ops.rotateImageQuarter(image, step);
    } catch (failure) {
      this.releaseQuietly(image);
      throw failure;
    }
    const { thumbUrl, encoded } = await this.encode(image);

    const current = this.page(pageId);
    if (!current) {
      // The page left the session meanwhile: its new thumbnail goes too.
      this.ops.revokeUrl(thumbUrl);
      return;
    }
    this.ops.revokeUrl(current.thumbUrl);
    const turns = degrees === 90 ? 1 : degrees === 180 ? 2 : 3;
    const { width, height } = start.image;
    this.replacePage({
      ...current,
      image: encoded,
      thumbUrl,
      tasks: current.tasks.map((task) => ({ ...task, rect: turnRect(task.rect, turns, width, height) })),
    });
  }

  addTask(pageId: string, rect?: TaskRect): ImportTask | null {
    const page = this.page(pageId);
    if (!page) return null;
    const { width, height } = page.image;
    const task: ImportTask = {
      id: newImportId("task"),
      name: formatMessage("import.taskName", "Task {n}", { n: page.tasks.length + 1 }),
      rect: clampRect(rect ?? defaultTaskRect(width, height), width, height),
    };
    this.replacePage({ ...page, tasks: [...page.tasks, task] });
    this.selectedTaskId.value = task.id;
    return task;
  }

  updateTask(pageId: string, taskId: string, changes: TaskChanges): void {
    this.changeTasks(pageId, (tasks, page) =>
      tasks.map((task) => {
        if (task.id !== taskId) return task;
        const next: ImportTask = { ...task, ...changes };
        if (changes.rect) next.rect = clampRect(changes.rect, page.image.width, page.image.height);
        if (changes.name !== undefined) next.name = changes.name.trim() || task.name;
        if (changes.archetypeId === "") delete next.archetypeId;
        return next;
      }),
    );
  }

  removeTask(pageId: string, taskId: string): void {
    this.changeTasks(pageId, (tasks) => tasks.filter((t) => t.id !== taskId));
    if (this.selectedTaskId.peek() === taskId) this.selectedTaskId.value = null;
  }

  /** Swaps the task with its neighbour `step` places away (−1 up, +1 down), when there is one. */
  moveTask(pageId: string, taskId: string, step: number): void {
    this.changeTasks(pageId, (tasks) => {
      const from = tasks.findIndex((t) => t.id === taskId);
      const to = from + step;
      if (from < 0 || to < 0 || to >= tasks.length) return tasks;
      const next = [...tasks];
      [next[from], next[to]] = [next[to], next[from]];
      return next;
    });
  }

  selectTask(taskId: string | null): void {
    this.selectedTaskId.value = taskId;
  }

  private page(pageId: string): ImportPage | undefined {
    return this.pages.peek().find((p) => p.id === pageId);
  }

  private replacePage(page: ImportPage): void {
    this.pages.value = this.pages.peek().map((p) => (p.id === page.id ? page : p));
  }

  private changeTasks(pageId: string, change: (tasks: ImportTask[], page: ImportPage) => ImportTask[]): void {
    const page = this.page(pageId);
    if (!page) return;
    const tasks = change(page.tasks, page);
    if (tasks !== page.tasks) this.replacePage({ ...page, tasks });
  }

  /** The thumbnail and the encoded page of a decoded image, which is released either way. */
  private async encode(image: DecodedImage | PagePixels, thumbnail?: Blob): Promise<{ thumbUrl: string; encoded: EncodedImage }> {
    let thumbUrl: string;
    try {
      if ("pixels" in image) thumbUrl = this.ops.thumbnailUrl(thumbnail!);
      else thumbUrl = thumbnail ? this.ops.thumbnailUrl(thumbnail) : await this.ops.makeThumbnail(image);
    } catch (failure) {
      this.releaseQuietly(image);
      throw failure;
    }
    try {
      return { thumbUrl, encoded: await this.ops.encodePage(image) };
    } catch (failure) {
      this.ops.revokeUrl(thumbUrl);
      throw failure;
    }
  }

  private release(page: ImportPage): void {
    this.ops.revokeUrl(page.thumbUrl);
  }

  private releaseQuietly(image: DecodedImage | PagePixels): void {
    if ("pixels" in image) return;
    try {
      this.ops.releaseImage(image);
    } catch {
      // a bitmap that is already gone
    }
  }
}

export const importSession = new ImportSession();
