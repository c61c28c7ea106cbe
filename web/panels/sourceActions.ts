// The Source panel's keys, in the actions table: the shortcuts dialog lists
// them and the toolbar's tooltips show them. The panel hears them itself and
// hands its view to the action.
import { actionRegistry, type EditorAction } from "../editor";
import { defineMessage } from "../i18n";

/** The zoom of the Source panel's view that heard the key. */
export interface SourceZoomView {
  zoomIn(): void;
  zoomOut(): void;
  fit(): void;
}

export const SOURCE_KEY_SCOPE = "source";

/** Ctrl with the key, Shift allowed ("+" is a shifted key on many keyboards). */
const ctrlWith = (e: KeyboardEvent, ...keys: string[]) => e.ctrlKey && !e.altKey && !e.metaKey && keys.includes(e.key);
const section = defineMessage("source.title", "Source image");

const SOURCE_ACTIONS: readonly EditorAction<SourceZoomView>[] = [
  {
    id: "source.zoomIn",
    label: defineMessage("common.zoomIn", "Zoom in"),
    shortcut: "Ctrl++",
    keyScope: SOURCE_KEY_SCOPE,
    shortcutGroup: section,
    matches: (e) => ctrlWith(e, "+", "="),
    perform: (view) => view.zoomIn(),
  },
  {
    id: "source.zoomOut",
    label: defineMessage("common.zoomOut", "Zoom out"),
    shortcut: "Ctrl+-",
    keyScope: SOURCE_KEY_SCOPE,
    shortcutGroup: section,
    matches: (e) => ctrlWith(e, "-"),
    perform: (view) => view.zoomOut(),
  },
  {
    id: "source.fit",
    label: defineMessage("source.fit", "Fit to panel"),
    shortcut: "Ctrl+0",
    keyScope: SOURCE_KEY_SCOPE,
    shortcutGroup: section,
    matches: (e) => ctrlWith(e, "0"),
    perform: (view) => view.fit(),
  },
];

// Registered with the panel's module, so the view never hears a key whose action is missing.
for (const action of SOURCE_ACTIONS) actionRegistry.register(action);
