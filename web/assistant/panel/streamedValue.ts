// A signal's value for a view that, while a reply streams in, draws it at most
// every STREAM_DRAW_MS in an animation frame: thousands of deltas cost a few
// renders a second, not one each.
import type { ReadonlySignal } from "@preact/signals";
import { useEffect, useState } from "preact/hooks";

const STREAM_DRAW_MS = 50;

export function useStreamedValue<T>(source: ReadonlySignal<T>, streaming: boolean): T {
  const [value, setValue] = useState(() => source.peek());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    let frame = 0;
    let drawnAt = 0;
    const draw = () => {
      timer = null;
      frame = requestAnimationFrame(() => {
        frame = 0;
        drawnAt = performance.now();
        setValue(() => source.peek());
      });
    };
    const cancel = () => {
      if (timer !== null) clearTimeout(timer);
      if (frame) cancelAnimationFrame(frame);
      timer = null;
      frame = 0;
    };
    const stop = source.subscribe((next) => {
      if (!streaming) {
        cancel();
        setValue(() => next);
      } else if (timer === null && !frame) {
        timer = setTimeout(draw, Math.max(0, STREAM_DRAW_MS - (performance.now() - drawnAt)));
      }
    });
    return () => {
      stop();
      cancel();
    };
  }, [source, streaming]);
  return value;
}
