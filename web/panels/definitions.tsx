// The two panels of the left dock that this folder draws, made for the book store the shell hands in.
import { defineMessage } from "../i18n";
import { DocumentTree } from "./DocumentTree";
import type { DocumentPanelsSource } from "./bookPort";
import type { PanelDefinition } from "./registry";
import { StructureView } from "./StructureView";

export const documentsPanel = ({ store, archetypeName }: DocumentPanelsSource): PanelDefinition => ({
  id: "documents",
  title: defineMessage("panel.documents", "Documents"),
  icon: "📚",
  defaultSide: "left",
  defaultWidth: 240,
  minWidth: 180,
  defaultOpen: true,
  shortcut: "F9",
  render: ({ host, announce }) => <DocumentTree host={host} announce={announce} store={store} archetypeName={archetypeName} />,
});

export const structurePanel = ({ store }: DocumentPanelsSource): PanelDefinition => ({
  id: "structure",
  title: defineMessage("panel.structure", "Structure"),
  icon: "🧭",
  defaultSide: "left",
  defaultWidth: 240,
  minWidth: 180,
  defaultOpen: false,
  shortcut: "F10",
  render: ({ announce }) => <StructureView announce={announce} store={store} />,
});
