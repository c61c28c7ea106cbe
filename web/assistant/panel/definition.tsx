// The Assistant panel's entry in the panel registry, made for the session the shell started.
import { signal } from "@preact/signals";
import { defineMessage } from "../../i18n";
import type { PanelDefinition } from "../../panels";
import type { AssistantSession } from "../session";
import { AssistantPanel, type PanelMemory } from "./AssistantPanel";

export function assistantPanel(session: AssistantSession): PanelDefinition {
  const memory: PanelMemory = { draft: signal(""), startedUp: false, settingsOpenedOnce: false };
  void session.docs.ready.then(() => (memory.startedUp = true));
  return {
    id: "assistant",
    title: defineMessage("panel.assistant", "Assistant"),
    icon: "✨",
    defaultSide: "right",
    defaultWidth: 380,
    minWidth: 260,
    defaultOpen: true,
    shortcut: "F7",
    render: ({ host, announce }) => <AssistantPanel host={host} announce={announce} session={session} memory={memory} />,
  };
}
