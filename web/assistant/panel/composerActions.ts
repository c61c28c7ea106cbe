// The message box's keys, in the actions table: Enter sends, and Shift+Enter,
// which the text box keeps as its own, starts a new line.
import { actionRegistry, type EditorAction } from "../../editor";
import { defineMessage } from "../../i18n";

/** The message box that heard the key. */
export interface ComposerKeys {
  send(): void;
}

export const COMPOSER_KEY_SCOPE = "assistantComposer";

/** Whether a key press in the message box sends: Enter alone, not while an input method composes. */
export function isSendKey(event: Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "altKey" | "metaKey" | "isComposing">): boolean {
  return event.key === "Enter" && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey && !event.isComposing;
}

const section = defineMessage("panel.assistant", "Assistant");

const COMPOSER_ACTIONS: readonly EditorAction<ComposerKeys>[] = [
  {
    id: "assistant.send",
    label: defineMessage("assistant.sendKey", "Send the message"),
    shortcut: "Enter",
    keyScope: COMPOSER_KEY_SCOPE,
    shortcutGroup: section,
    matches: isSendKey,
    perform: (composer) => composer.send(),
  },
  {
    id: "assistant.newLine",
    label: defineMessage("assistant.newLineKey", "New line in the message"),
    shortcut: "Shift+Enter",
    keyScope: COMPOSER_KEY_SCOPE,
    shortcutGroup: section,
  },
];

// Registered with the panel's module, so the message box never hears a key whose action is missing.
for (const action of COMPOSER_ACTIONS) actionRegistry.register(action);
