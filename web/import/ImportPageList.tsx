// The import's pages in order: thumbnails to pick, reorder by keys or by
// dragging, and remove. Only the pages near the view show their thumbnails.
import { memo } from "preact/compat";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { runKey } from "../editor";
import { formatMessage, formatNumber } from "../i18n";
import { IMPORT_PAGES_KEY_SCOPE, type SelectedPage } from "./importActions";
import { useNearView } from "./nearView";
import { importSession, type ImportPage } from "./session";
import { ThumbCanvas } from "./ThumbCanvas";

const PAGE_DRAG_TYPE = "application/x-quillet-import-page";

async function thumbnailBitmap(url: string): Promise<ImageBitmap> {
  return createImageBitmap(await (await fetch(url)).blob());
}

/** The page's thumbnail while it is near the view, else an empty box of the same size. */
function PageThumb({ url, near }: { url: string; near: boolean }) {
  const [bitmap, setBitmap] = useState<ImageBitmap | null>(null);
  useEffect(() => {
    setBitmap(null);
    if (!near) return;
    let current = true;
    thumbnailBitmap(url).then(
      (drawn) => (current ? setBitmap(drawn) : drawn.close()),
      (failure) => console.error("import: a page's thumbnail", failure),
    );
    return () => {
      current = false;
    };
  }, [url, near]);
  return <span class="import-pages__thumb">{bitmap && <ThumbCanvas class="import-pages__thumb-image" bitmap={bitmap} />}</span>;
}

/** Drag and drop in the list; one object for the list's life, so items need not render again for it. */
interface PageDrag {
  start(pageId: string, e: DragEvent): void;
  over(pageId: string, e: DragEvent): void;
  drop(index: number, e: DragEvent): void;
  end(): void;
}

interface PageItemProps {
  page: ImportPage;
  index: number;
  selected: boolean;
  dropTarget: boolean;
  near: boolean;
  track(element: Element | null): void;
  drag: PageDrag;
}

// An item renders again only when what it shows changes: a page added to a
// long list renders that page alone, not the whole list again.
const PageItem = memo(function PageItem({ page, index, selected, dropTarget, near, track, drag }: PageItemProps) {
  const tasks = page.tasks.length;
  const classes = ["import-pages__item"];
  if (selected) classes.push("import-pages__item--selected");
  if (dropTarget) classes.push("import-pages__item--drop");
  return (
    <li
      ref={track}
      id={`import-page-${page.id}`}
      class={classes.join(" ")}
      role="option"
      aria-selected={selected}
      // Named by the page, not by the texts of the thumbnail, the badge and the remove button inside.
      aria-label={
        tasks > 0
          ? formatMessage("import.pageItemWithTasks", "Page {position}: {name}, {tasks, plural, one {# task} other {# tasks}}", {
              position: index + 1,
              name: page.name,
              tasks,
            })
          : formatMessage("import.pageItem", "Page {position}: {name}", { position: index + 1, name: page.name })
      }
      draggable
      onClick={() => importSession.selectPage(page.id)}
      onDragStart={(e) => drag.start(page.id, e)}
      onDragOver={(e) => drag.over(page.id, e)}
      onDrop={(e) => drag.drop(index, e)}
      onDragEnd={drag.end}
    >
      <PageThumb url={page.thumbUrl} near={near} />
      <span class="import-pages__pos">{formatNumber(index + 1)}</span>
      <span class="import-pages__name" title={page.name}>
        {page.name}
      </span>
      {tasks > 0 && (
        <span class="import-pages__badge" title={formatMessage("import.pageTasks", "{count, plural, one {# task} other {# tasks}}", { count: tasks })}>
          {formatNumber(tasks)}
        </span>
      )}
      <button
        type="button"
        class="import-pages__remove"
        title={formatMessage("import.removePage", "Remove page")}
        aria-label={formatMessage("import.removePageNamed", "Remove page {name}", { name: page.name })}
        onClick={(e) => {
          e.stopPropagation();
          importSession.removePage(page.id);
        }}
      >
        ✕
      </button>
    </li>
  );
});

export function ImportPageList() {
  const pages = importSession.pages.value;
  const selectedId = importSession.selectedPageId.value;
  const [dragId, setDragId] = useState<string | null>(null);
  const [dropId, setDropId] = useState<string | null>(null);
  const list = useRef<HTMLUListElement>(null);
  const { near, track } = useNearView<string>((item) => item.closest(".import-dialog__pages"));
  const dragging = useRef<string | null>(null);
  const drag = useMemo<PageDrag>(() => {
    const end = () => {
      dragging.current = null;
      setDragId(null);
      setDropId(null);
    };
    return {
      start(pageId, e) {
        e.dataTransfer?.setData(PAGE_DRAG_TYPE, pageId);
        if (e.dataTransfer) e.dataTransfer.effectAllowed = "move";
        dragging.current = pageId;
        setDragId(pageId);
      },
      over(pageId, e) {
        if (!dragging.current) return;
        e.preventDefault();
        setDropId(pageId);
      },
      drop(index, e) {
        const moved = dragging.current;
        if (!moved) return;
        e.preventDefault();
        e.stopPropagation();
        importSession.movePage(moved, index);
        end();
      },
      end,
    };
  }, []);

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView?.({ block: "nearest" });
  }, [selectedId]);

  if (pages.length === 0) {
    return (
      <p class="import-pages__empty">
        {formatMessage("import.pagesEmpty", "Drop images or PDF files here, or use the buttons above.")}
      </p>
    );
  }

  const onKeyDown = (e: KeyboardEvent) => {
    const index = pages.findIndex((p) => p.id === selectedId);
    if (index < 0) return;
    const selected: SelectedPage = { pageId: pages[index].id, index };
    if (runKey(IMPORT_PAGES_KEY_SCOPE, e, { typing: false, field: false }, selected)) return;
    // The arrows move through the pages.
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      const step = e.key === "ArrowDown" ? 1 : -1;
      e.preventDefault();
      if (pages[index + step]) importSession.selectPage(pages[index + step].id);
    }
  };

  return (
    <ul
      ref={list}
      class="import-pages"
      role="listbox"
      tabIndex={0}
      aria-label={formatMessage("import.pages", "Pages")}
      aria-activedescendant={selectedId ? `import-page-${selectedId}` : undefined}
      onKeyDown={onKeyDown}
    >
      {pages.map((page, index) => (
        <PageItem
          key={page.id}
          page={page}
          index={index}
          selected={page.id === selectedId}
          dropTarget={page.id === dropId && page.id !== dragId}
          near={near.has(page.id)}
          track={track(page.id)}
          drag={drag}
        />
      ))}
    </ul>
  );
}
