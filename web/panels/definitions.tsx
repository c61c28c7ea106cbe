// The two panels of the left dock that this folder draws.
import { defineMessage } from "../i18n";
import { DocumentTree } from "./DocumentTree";
import type { PanelDefinition } from "./registry";
import { StructureView } from "./StructureView";

export const documentsPanel: PanelDefinition = {
  id: "documents",
  title: defineMessage("panel.documents", "Documents"),
  icon: "📚",
  defaultSide: "left",
  defaultWidth: 240,
  minWidth: 180,
  defaultOpen: true,
  shortcut: "F9",
  render: ({ host, announce }) => <DocumentTree host={host} announce={announce} />,
};

export const structurePanel: PanelDefinition = {
  id: "structure",
  title: defineMessage("panel.structure", "Structure"),
  icon: "🧭",
  defaultSide: "left",
  defaultWidth: 240,
  minWidth: 180,
  defaultOpen: false,
  shortcut: "F10",
  render: ({ announce }) => <StructureView announce={announce} />,
};
