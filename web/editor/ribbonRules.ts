// Which ribbon tab is selected and shown, given the active row and the editing state.
export const FIXED_TABS = ["home", "book", "view"] as const;
export const CONTEXTUAL_TABS = ["math", "fonetics", "chemistry", "music", "special"] as const;

export function isContextualTab(id: string): boolean {
  return (CONTEXTUAL_TABS as readonly string[]).includes(id);
}

/** The selected tab after the editing state or the active row's contextual tab changed. */
export function followEditing(selected: string, editing: boolean, contextual: string | undefined): string {
  if (editing && contextual && (selected === "home" || isContextualTab(selected))) return contextual;
  if (!editing && isContextualTab(selected)) return "home";
  return selected;
}

export function shownTabs(contextual: string | undefined): string[] {
  return contextual ? [...FIXED_TABS, contextual] : [...FIXED_TABS];
}

export function displayedTab(selected: string, contextual: string | undefined): string {
  return shownTabs(contextual).includes(selected) ? selected : "home";
}
