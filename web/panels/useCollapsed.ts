import { useState } from "preact/hooks";

/** The ids of a tree's collapsed nodes, and a setter for one node. */
export function useCollapsed(): [ReadonlySet<string>, (id: string, collapsed: boolean) => void] {
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const setCollapsedFor = (id: string, value: boolean) => {
    setCollapsed((prev) => {
      if (prev.has(id) === value) return prev;
      const next = new Set(prev);
      if (value) next.add(id);
      else next.delete(id);
      return next;
    });
  };
  return [collapsed, setCollapsedFor];
}
