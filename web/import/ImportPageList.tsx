// The import's pages in order: thumbnails to pick, reorder by keys or by
// dragging, and remove.
import { useEffect, useRef, useState } from "preact/hooks";
import { runKey } from "../editor";
import { formatMessage, formatNumber } from "../i18n";
import { IMPORT_PAGES_KEY_SCOPE, type SelectedPage } from "./importActions";
import { importSession } from "./session";

const PAGE_DRAG_TYPE = "application/x-quillet-import-page";

export function ImportPageList() {
  const pages = importSession.pages.value;
  const selectedId = importSession.selectedPageId.value;
  const [dragId, setDragId] = useState<string | null>(null);
  const [dropId, setDropId] = useState<string | null>(null);
  const list = useRef<HTMLUListElement>(null);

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

  const endDrag = () => {
    setDragId(null);
    setDropId(null);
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
      {pages.map((page, index) => {
        const tasks = page.tasks.length;
        const classes = ["import-pages__item"];
        if (page.id === selectedId) classes.push("import-pages__item--selected");
        if (page.id === dropId && page.id !== dragId) classes.push("import-pages__item--drop");
        return (
          <li
            key={page.id}
            id={`import-page-${page.id}`}
            class={classes.join(" ")}
            role="option"
            aria-selected={page.id === selectedId}
            draggable
            onClick={() => importSession.selectPage(page.id)}
            onDragStart={(e) => {
              e.dataTransfer?.setData(PAGE_DRAG_TYPE, page.id);
              if (e.dataTransfer) e.dataTransfer.effectAllowed = "move";
              setDragId(page.id);
            }}
            onDragOver={(e) => {
              if (!dragId) return;
              e.preventDefault();
              setDropId(page.id);
            }}
            onDrop={(e) => {
              if (!dragId) return;
              e.preventDefault();
              e.stopPropagation();
              importSession.movePage(dragId, index);
              endDrag();
            }}
            onDragEnd={endDrag}
          >
            <img class="import-pages__thumb" src={page.thumbUrl} alt="" decoding="async" draggable={false} />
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
      })}
    </ul>
  );
}
