// Which ribbon tab is selected and shown, given the registered tabs, the
// active row and the editing state.

/** The tab ids the strip shows: the fixed tabs in order, then the active row's contextual tab. */
export function shownTabs(fixed: readonly string[], contextual: string | undefined): string[] {
  return contextual ? [...fixed, contextual] : [...fixed];
}

/** The selected tab after the editing state or the active row's contextual tab changed. */
export function followEditing(selected: string, editing: boolean, contextual: string | undefined, isContextual: (id: string) => boolean): string {
  if (editing && contextual && (selected === "home" || isContextual(selected))) return contextual;
  if (!editing && isContextual(selected)) return "home";
  return selected;
}

export function displayedTab(selected: string, shown: readonly string[]): string {
  return shown.includes(selected) ? selected : "home";
}
