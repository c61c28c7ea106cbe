// Page ranges as typed in the PDF page picker: "1-3, 7", "5-3;9 2".

const ITEM = /^(\d+)(?:-(\d+))?$/;

/** The pages the text names that lie between 1 and pageCount, ascending, each once. */
export function parsePageRange(text: string, pageCount: number): number[] {
  const pages = new Set<number>();
  for (const item of text.split(/[,;\s]+/)) {
    const match = ITEM.exec(item);
    if (!match) continue;
    const a = Number(match[1]);
    const b = match[2] === undefined ? a : Number(match[2]);
    // Only the part inside the document is walked, so "1-999999999" costs nothing.
    const from = Math.max(1, Math.min(a, b));
    const to = Math.min(pageCount, Math.max(a, b));
    for (let page = from; page <= to; page++) pages.add(page);
  }
  return [...pages].sort((x, y) => x - y);
}
