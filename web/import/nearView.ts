// Which items of a long scrolled list lie near its view: only those hold the
// pixels of their thumbnails, so a list's memory follows what is on screen and
// not its length.
import { useLayoutEffect, useRef, useState } from "preact/hooks";

/** Items up to one view's height above or below the view count as near. */
const NEAR_MARGIN = "100% 0px";

export interface NearView<K> {
  /** The items near the view. */
  near: ReadonlySet<K>;
  /** The ref callback that tracks the item's element. */
  track(key: K): (element: Element | null) => void;
}

export interface NearTracker<K> {
  /** The ref callback that tracks the item's element; the same one for a key while it is tracked. */
  track(key: K): (element: Element | null) => void;
  /** Stops telling. */
  stop(): void;
}

/**
 * Tracks items by key and tells `change` when one comes near the view of the
 * box that `scrollBox` finds, or leaves it. Where the web view cannot tell,
 * every item is near.
 */
export function nearTracker<K>(scrollBox: (item: Element) => Element | null, change: (key: K, near: boolean) => void): NearTracker<K> {
  const state = {
    observer: null as IntersectionObserver | null,
    keyOf: new Map<Element, K>(),
    elementOf: new Map<K, Element>(),
    refs: new Map<K, (element: Element | null) => void>(),
    gone: false,
  };
  const tell = (key: K, isNear: boolean) => {
    if (!state.gone) change(key, isNear);
  };

  const observerFor = (element: Element): IntersectionObserver | null => {
    if (typeof IntersectionObserver === "undefined") return null;
    state.observer ??= new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const key = state.keyOf.get(entry.target);
          if (key !== undefined) tell(key, entry.isIntersecting);
        }
      },
      { root: scrollBox(element), rootMargin: NEAR_MARGIN },
    );
    return state.observer;
  };

  const track = (key: K) => {
    let ref = state.refs.get(key);
    if (ref) return ref;
    ref = (element: Element | null) => {
      const before = state.elementOf.get(key);
      if (before === element) return;
      if (before) {
        state.observer?.unobserve(before);
        state.keyOf.delete(before);
        state.elementOf.delete(key);
      }
      if (!element) {
        state.refs.delete(key);
        return tell(key, false);
      }
      state.keyOf.set(element, key);
      state.elementOf.set(key, element);
      const observer = observerFor(element);
      if (observer) observer.observe(element);
      else tell(key, true);
    };
    state.refs.set(key, ref);
    return ref;
  };

  const stop = () => {
    state.gone = true;
    state.observer?.disconnect();
    state.observer = null;
  };

  return { track, stop };
}

/** The items near the view as the component's state: `near` changes as they come and go. */
export function useNearView<K>(scrollBox: (item: Element) => Element | null): NearView<K> {
  const [near, setNear] = useState<ReadonlySet<K>>(() => new Set());
  const tracker = useRef<NearTracker<K> | null>(null);
  tracker.current ??= nearTracker<K>(scrollBox, (key, isNear) =>
    setNear((before) => {
      if (before.has(key) === isNear) return before;
      const next = new Set(before);
      if (isNear) next.add(key);
      else next.delete(key);
      return next;
    }),
  );

  useLayoutEffect(() => () => tracker.current!.stop(), []);

  return { near, track: tracker.current.track };
}
