import { bench, describe } from "vitest";
import type { Row } from "../book";
import { buildOutline } from "./outline";
import { parseStoredLayout, reconcileLayout } from "./layout";

const rows: Row[] = Array.from({ length: 10000 }, (_, i) => ({
  id: `row-${i}`,
  type: i % 40 === 0 ? "heading1" : i % 10 === 0 ? "heading2" : i % 500 === 0 ? "page-break" : "text",
  data: `Řádek ${i}`,
}));

describe("structure outline", () => {
  bench("10,000 rows", () => {
    buildOutline(rows);
  });
});

describe("dock layout", () => {
  const stored = JSON.stringify({
    left: { panelIds: ["documents", "structure"], activeId: "documents", width: 250 },
    right: { panelIds: ["source", "assistant", "preview", "properties"], activeId: null, width: 380 },
    open: { documents: true, source: true, assistant: true },
  });
  bench("load and reconcile a stored layout", () => {
    reconcileLayout(parseStoredLayout(stored), []);
  });
});
