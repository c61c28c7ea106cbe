// The strip on a dock's inner edge that changes the dock's width.
import { useEffect, useRef } from "preact/hooks";
import { formatMessage } from "../i18n";
import type { DockSide } from "./registry";

const PANEL_RESIZE_STEP = 16;
const RESIZING_CLASS = "is-resizing-panel";

export interface PanelResizeHandleProps {
  side: DockSide;
  width: number;
  min: number;
  max: number | null;
  label: string;
  onResize: (width: number) => void;
  onReset: () => void;
}

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
}

export function PanelResizeHandle({ side, width, min, max, label, onResize, onReset }: PanelResizeHandleProps) {
  const drag = useRef<Drag | null>(null);
  const element = useRef<HTMLDivElement>(null);

  const endDrag = () => {
    const current = drag.current;
    if (!current) return;
    drag.current = null;
    const el = element.current;
    try {
      if (el?.hasPointerCapture?.(current.pointerId)) el.releasePointerCapture(current.pointerId);
    } catch {
      // Capture may already be gone with the pointer.
    }
    document.body.classList.remove(RESIZING_CLASS);
  };

  // A handle that goes away mid-drag must not leave the page in resize mode.
  useEffect(() => () => endDrag(), []);

  const onPointerDown = (event: PointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    try {
      element.current?.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the drag still follows moves over the handle.
    }
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width };
    document.body.classList.add(RESIZING_CLASS);
  };

  const onPointerMove = (event: PointerEvent) => {
    const current = drag.current;
    if (!current || event.pointerId !== current.pointerId) return;
    const delta = event.clientX - current.startX;
    onResize(side === "left" ? current.startWidth + delta : current.startWidth - delta);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const grow = side === "left" ? "ArrowRight" : "ArrowLeft";
    const shrink = side === "left" ? "ArrowLeft" : "ArrowRight";
    switch (event.key) {
      case grow:
        onResize(width + PANEL_RESIZE_STEP);
        break;
      case shrink:
        onResize(width - PANEL_RESIZE_STEP);
        break;
      case "Home":
        onResize(min);
        break;
      case "End":
        onResize(max ?? width);
        break;
      case "Enter":
        onReset();
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <div
      ref={element}
      class={`panel-resize panel-resize--${side}`}
      role="separator"
      aria-orientation="vertical"
      aria-valuenow={width}
      aria-valuemin={min}
      aria-valuemax={max ?? undefined}
      aria-label={label}
      tabIndex={0}
      title={formatMessage("panel.resizeHint", "Drag to resize, double-click to reset")}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onLostPointerCapture={endDrag}
      onDblClick={onReset}
      onKeyDown={onKeyDown}
    />
  );
}
