// Reading a page layout from outside data (a file, local storage, the autosave):
// each field is taken only when it has the right shape, else its default.
import { defaultPageLayout, type PageLayout } from "./model";

const PAGE_SIZES = new Set(["A4", "A5", "Letter"]);
const ORIENTATIONS = new Set(["portrait", "landscape"]);

function isMargins(value: unknown): value is [number, number, number, number] {
  return (
    Array.isArray(value) &&
    value.length === 4 &&
    value.every((m) => typeof m === "number" && Number.isFinite(m) && m >= 0)
  );
}

export function normalizePageLayout(value: unknown): PageLayout {
  const layout = defaultPageLayout();
  if (typeof value !== "object" || value === null || Array.isArray(value)) return layout;
  const v = value as Record<string, unknown>;
  if (typeof v.pageSize === "string" && PAGE_SIZES.has(v.pageSize)) layout.pageSize = v.pageSize as PageLayout["pageSize"];
  if (typeof v.orientation === "string" && ORIENTATIONS.has(v.orientation)) {
    layout.orientation = v.orientation as PageLayout["orientation"];
  }
  if (isMargins(v.margins)) layout.margins = [v.margins[0], v.margins[1], v.margins[2], v.margins[3]];
  if (typeof v.maxCharsPerLine === "number" && Number.isInteger(v.maxCharsPerLine) && v.maxCharsPerLine >= 0) {
    layout.maxCharsPerLine = v.maxCharsPerLine;
  }
  return layout;
}
