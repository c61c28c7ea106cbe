// The View tab's commands, in the actions table: the layout presets, the
// layout reset, the braille column and the settings. The panels' toggles are
// actions of their own, one per registered panel (panelCommands).
import { actionRegistry, uiState, type EditorAction } from "../../editor";
import { defineMessage, formatDescriptor, formatMessage } from "../../i18n";
import { LAYOUT_PRESETS, panelLayout, type LayoutPreset } from "../../panels";

export const layoutActionId = (presetId: string) => `view.layout.${presetId}`;

function layoutAction(preset: LayoutPreset): EditorAction {
  return {
    id: layoutActionId(preset.id),
    label: preset.description,
    perform: ({ announce }) => {
      panelLayout.applyPreset(preset);
      announce(formatMessage("ribbon.view.layoutApplied", "{title} layout", { title: formatDescriptor(preset.title) }));
    },
  };
}

const VIEW_ACTIONS: readonly EditorAction[] = [
  ...LAYOUT_PRESETS.map(layoutAction),
  {
    id: "view.resetLayout",
    label: defineMessage("ribbon.view.resetLayoutTitle", "Reset panel positions, widths and visibility to the defaults"),
    perform: ({ announce }) => {
      panelLayout.resetLayout();
      announce(formatMessage("panel.announce.layoutReset", "Panel layout reset"));
    },
  },
  {
    id: "view.brailleColumn",
    label: defineMessage("ribbon.view.brailleColumn", "Braille column"),
    perform: () => uiState.toggleBraille(),
  },
  {
    id: "view.settings",
    label: defineMessage("ribbon.view.settingsTitle", "Application settings (language, OCR, assistant)"),
    perform: () => (uiState.settingsOpen.value = true),
  },
];

// Registered with the tab's module, so the tab never draws a button whose action is missing.
for (const action of VIEW_ACTIONS) actionRegistry.register(action);
