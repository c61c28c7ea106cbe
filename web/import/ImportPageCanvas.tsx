// The selected page of the import, large enough to work on: task rectangles
// are drawn, moved and resized with the pointer, nudged with the keys, and the
// page is zoomed and turned.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { runKey } from "../editor";
import { formatMessage, formatNumber } from "../i18n";
import { handlePoints, moveRect, normaliseRect, resizeRect, TASK_HANDLES, type Point, type TaskHandle, type TaskRect } from "./geometry";
import { fitScale, HANDLE_SIZE, MIN_DRAWN_SIZE, targetAt, wheelStep, zoomInStep, zoomOutStep, type Zoom } from "./pageView";
import { decodePageForView } from "./encodePool";
import { TASK_RECTANGLES_KEY_SCOPE, type SelectedRectangle } from "./importActions";
import { importSession, type ImportPage } from "./session";
import { clearCanvas, showBitmap } from "./ThumbCanvas";

type Gesture =
  | { kind: "draw"; start: Point }
  | { kind: "move"; taskId: string; start: Point; rect: TaskRect }
  | { kind: "resize"; taskId: string; handle: TaskHandle; start: Point; rect: TaskRect };

function ToolButton(props: { label: string; title: string; onClick(): void }) {
  return (
    <button type="button" class="import-canvas__tool" title={props.title} aria-label={props.title} onClick={props.onClick}>
      {props.label}
    </button>
  );
}

/** What a screen reader says of a rectangle the keys moved or resized. */
function rectangleSpoken(name: string, [x, y, width, height]: TaskRect): string {
  return formatMessage("import.taskRectSpoken", "{name}: left {x}, top {y}, width {width}, height {height}", { name, x, y, width, height });
}

export function ImportPageCanvas({ page, announce }: { page: ImportPage; announce(message: string): void }) {
  const [zoom, setZoom] = useState<Zoom>("fit");
  const [view, setView] = useState({ width: 0, height: 0 });
  const [drawn, setDrawn] = useState<TaskRect | null>(null);
  const gesture = useRef<Gesture | null>(null);
  // The task the keys moved or resized: said once the key is let go, not for
  // every repeat of a held key.
  const keyMoved = useRef<string | null>(null);
  const viewport = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<SVGSVGElement>(null);
  const selectedTaskId = importSession.selectedTaskId.value;
  const { width: W, height: H } = page.image;
  const scale = zoom === "fit" ? fitScale(view.width, view.height, W, H) : zoom;

  useEffect(() => setZoom("fit"), [page.id]);

  useEffect(() => {
    const element = viewport.current!;
    const measure = () => setView({ width: element.clientWidth, height: element.clientHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // The page's pixels at full resolution, decoded from its bytes by a worker
  // and taken over by the canvas: the page in view is the only one whose pixels
  // are held. Drawn again when a turn replaces them; let go with the view.
  useLayoutEffect(() => {
    const element = canvas.current!;
    let current = true;
    decodePageForView(page.image).then(
      ({ bitmap }) => (current ? showBitmap(element, bitmap) : bitmap.close()),
      (failure) => console.error("import: drawing a page", failure),
    );
    return () => {
      current = false;
      clearCanvas(element);
    };
  }, [page.image]);

  const pointOf = (e: PointerEvent): Point => {
    const box = overlay.current!.getBoundingClientRect();
    return { x: ((e.clientX - box.left) / box.width) * W, y: ((e.clientY - box.top) / box.height) * H };
  };

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const element = overlay.current!;
    element.focus({ preventScroll: true });
    element.setPointerCapture?.(e.pointerId);
    const start = pointOf(e);
    const target = targetAt(page.tasks, selectedTaskId, start, scale);
    const task = target.kind === "page" ? undefined : page.tasks.find((t) => t.id === target.taskId);
    if (target.kind === "handle" && task) {
      gesture.current = { kind: "resize", taskId: task.id, handle: target.handle, start, rect: task.rect };
    } else if (target.kind === "task" && task) {
      importSession.selectTask(task.id);
      gesture.current = { kind: "move", taskId: task.id, start, rect: task.rect };
    } else {
      importSession.selectTask(null);
      gesture.current = { kind: "draw", start };
      setDrawn([start.x, start.y, 0, 0]);
    }
  };

  const onPointerMove = (e: PointerEvent) => {
    const g = gesture.current;
    if (!g) return;
    const at = pointOf(e);
    const [dx, dy] = [at.x - g.start.x, at.y - g.start.y];
    if (g.kind === "draw") setDrawn(normaliseRect(g.start, at));
    else if (g.kind === "move") importSession.updateTask(page.id, g.taskId, { rect: moveRect(g.rect, dx, dy, W, H) });
    else importSession.updateTask(page.id, g.taskId, { rect: resizeRect(g.rect, g.handle, dx, dy, W, H) });
  };

  const onPointerUp = (e: PointerEvent) => {
    const g = gesture.current;
    gesture.current = null;
    if (g?.kind !== "draw") return;
    setDrawn(null);
    const rect = normaliseRect(g.start, pointOf(e));
    // addTask clamps the rectangle, so one of 10 to 19 pixels grows to the smallest task.
    if (rect[2] >= MIN_DRAWN_SIZE && rect[3] >= MIN_DRAWN_SIZE) importSession.addTask(page.id, rect);
  };

  const onPointerCancel = () => {
    gesture.current = null;
    setDrawn(null);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const task = page.tasks.find((t) => t.id === selectedTaskId);
    if (!task) return;
    const selected: SelectedRectangle = { pageId: page.id, task, pageWidth: W, pageHeight: H };
    if (runKey(TASK_RECTANGLES_KEY_SCOPE, e, { typing: false, field: false }, selected) && e.key.startsWith("Arrow")) {
      keyMoved.current = task.id;
    }
  };

  const onKeyUp = () => {
    const taskId = keyMoved.current;
    keyMoved.current = null;
    const current = importSession.pages.peek().find((p) => p.id === page.id);
    const task = current?.tasks.find((t) => t.id === taskId);
    if (task) announce(rectangleSpoken(task.name, task.rect));
  };

  const onWheel = (e: WheelEvent) => {
    if (!e.ctrlKey) return;
    e.preventDefault();
    if (e.deltaY !== 0) setZoom(wheelStep(scale, e.deltaY < 0));
  };

  const rotate = (degrees: 90 | -90 | 180) => {
    importSession.rotatePage(page.id, degrees).catch((failure) => console.error("import: turning a page", failure));
  };

  const addTask = () => {
    importSession.addTask(page.id);
    overlay.current?.focus({ preventScroll: true });
  };

  const selected = page.tasks.find((t) => t.id === selectedTaskId);
  const unit = 1 / scale;
  const handleSide = HANDLE_SIZE * unit;

  return (
    <div class="import-canvas">
      <div class="import-canvas__tools" role="toolbar" aria-label={formatMessage("import.pageTools", "Page")}>
        <button type="button" class="import-canvas__tool" title={formatMessage("common.fit", "Fit")} onClick={() => setZoom("fit")}>
          {formatMessage("common.fit", "Fit")}
        </button>
        <ToolButton label="−" title={formatMessage("common.zoomOut", "Zoom out")} onClick={() => setZoom(zoomOutStep(scale))} />
        <span class="import-canvas__zoom">{`${formatNumber(Math.round(scale * 100))}%`}</span>
        <ToolButton label="+" title={formatMessage("common.zoomIn", "Zoom in")} onClick={() => setZoom(zoomInStep(scale))} />
        <span class="import-canvas__separator" role="separator" />
        <ToolButton label="↶" title={formatMessage("common.rotateLeft", "Rotate left")} onClick={() => rotate(-90)} />
        <ToolButton label="↷" title={formatMessage("common.rotateRight", "Rotate right")} onClick={() => rotate(90)} />
        <ToolButton label="180°" title={formatMessage("import.rotate180", "Rotate 180°")} onClick={() => rotate(180)} />
        <span class="import-canvas__separator" role="separator" />
        <button
          type="button"
          class="import-canvas__tool"
          title={formatMessage("import.addTaskTitle", "Add a task rectangle in the middle (then move it with the arrow keys)")}
          onClick={addTask}
        >
          {formatMessage("import.addTask", "+ Task")}
        </button>
        <span class="import-canvas__hint">
          {formatMessage("import.canvasHint", "Drag on the page to mark a task · drag a rectangle to move · handles resize · Del removes")}
        </span>
      </div>
      <div ref={viewport} class="import-canvas__viewport" onWheel={onWheel}>
        <div class="import-canvas__stage" style={{ width: `${Math.round(W * scale)}px`, height: `${Math.round(H * scale)}px` }}>
          <canvas ref={canvas} class="import-canvas__page" />
          <svg
            ref={overlay}
            class="import-canvas__overlay"
            viewBox={`0 0 ${W} ${H}`}
            preserveAspectRatio="none"
            // Lower case: an SVG element ignores the attribute "tabIndex".
            tabindex={0}
            role="application"
            aria-label={formatMessage("import.taskRects", "Task rectangles")}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerCancel}
            onKeyDown={onKeyDown}
            onKeyUp={onKeyUp}
          >
            {page.tasks.map((task, i) => {
              const [x, y, width, height] = task.rect;
              const isSelected = task.id === selectedTaskId;
              return (
                <g key={task.id} data-task-id={task.id}>
                  <rect
                    class={isSelected ? "import-task-rect import-task-rect--selected" : "import-task-rect"}
                    x={x}
                    y={y}
                    width={width}
                    height={height}
                  />
                  <text
                    class="import-task-label"
                    x={x + 6 * unit}
                    y={y + 18 * unit}
                    style={{ fontSize: `${14 * unit}px`, strokeWidth: `${4 * unit}px` }}
                  >
                    {`${i + 1} ${task.name}`}
                  </text>
                </g>
              );
            })}
            {selected &&
              TASK_HANDLES.map((handle) => {
                const at = handlePoints(selected.rect)[handle];
                return (
                  <rect
                    key={handle}
                    class={`import-task-handle import-task-handle--${handle}`}
                    data-handle={handle}
                    x={at.x - handleSide / 2}
                    y={at.y - handleSide / 2}
                    width={handleSide}
                    height={handleSide}
                  />
                );
              })}
            {drawn && drawn[2] > 0 && (
              <rect class="import-task-rect import-task-rect--drawing" x={drawn[0]} y={drawn[1]} width={drawn[2]} height={drawn[3]} />
            )}
          </svg>
        </div>
      </div>
    </div>
  );
}
