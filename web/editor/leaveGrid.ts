// Tab past the grid's last cell (Shift+Tab before its first) moves on to the
// region beside the grid, as Tab does everywhere else in the window: the
// grid's keys move cell by cell and would otherwise keep the focus inside.

const TAB_STOPS = 'a[href], button, input, select, textarea, [tabindex], [contenteditable=""], [contenteditable="true"]';

function isTabStop(element: Element): element is HTMLElement | SVGElement {
  if (!(element instanceof HTMLElement || element instanceof SVGElement)) return false;
  if (element.tabIndex < 0 || (element as HTMLInputElement).disabled || element.closest("[inert]")) return false;
  if (element instanceof HTMLInputElement && element.type === "hidden") return false;
  return element.getClientRects().length > 0;
}

/**
 * Focuses the first tab stop after the grid (`forward`) or the last one before
 * it; past either end of the page, the one at the other end, as the browser's
 * Tab does. False when the page has none outside the grid.
 */
export function focusPastGrid(grid: Element, forward: boolean): boolean {
  const stops = [...grid.ownerDocument.querySelectorAll(TAB_STOPS)].filter((e) => !grid.contains(e) && isTabStop(e));
  const after = (e: Element) => (grid.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  const target = forward ? (stops.find(after) ?? stops[0]) : (stops.findLast((e) => !after(e)) ?? stops.at(-1));
  if (!target) return false;
  (target as HTMLElement).focus();
  return true;
}
