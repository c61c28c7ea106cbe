// The panels this folder draws, each made for what the shell hands in: the
// book store, and what the subsystems above the panels offer them.
import { currentExportRequest, previewService } from "../editor";
import { defineMessage } from "../i18n";
import { exportPdf } from "../output";
import { DocumentTree } from "./DocumentTree";
import type { DocumentPanelsSource, SourcePanelSource } from "./bookPort";
import { PagesView, type PagesPanelSource } from "./PagesView";
import { PropertiesView, type PropertiesPanelSource } from "./PropertiesView";
import type { PanelDefinition } from "./registry";
import { SourceView } from "./SourceView";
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

export const sourcePanel = (source: SourcePanelSource): PanelDefinition => ({
  id: "source",
  title: defineMessage("panel.source", "Source"),
  icon: "🖼",
  defaultSide: "right",
  defaultWidth: 360,
  minWidth: 220,
  defaultOpen: true,
  shortcut: "F8",
  render: ({ host, announce }) => <SourceView host={host} announce={announce} {...source} />,
});

/** The Pages panel; the preview service and the PDF export of the scope unless others are given. */
export const pagesPanel = ({
  store,
  preview = previewService,
  exportPdf: exportScope = (host, announce) => exportPdf(host, announce, currentExportRequest()),
}: Pick<PagesPanelSource, "store"> & Partial<PagesPanelSource>): PanelDefinition => ({
  id: "preview",
  title: defineMessage("panel.preview", "Pages"),
  icon: "📄",
  defaultSide: "right",
  defaultWidth: 260,
  minWidth: 180,
  defaultOpen: false,
  shortcut: "F6",
  render: ({ host, announce }) => <PagesView host={host} announce={announce} store={store} preview={preview} exportPdf={exportScope} />,
});

export const propertiesPanel = (source: PropertiesPanelSource): PanelDefinition => ({
  id: "properties",
  title: defineMessage("panel.properties", "Properties"),
  icon: "🧾",
  defaultSide: "right",
  defaultWidth: 300,
  minWidth: 220,
  defaultOpen: false,
  shortcut: "F4",
  render: ({ host, announce }) => <PropertiesView host={host} announce={announce} {...source} />,
});
