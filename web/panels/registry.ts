// Panels and the registry they are registered in once at start-up.
import type { ComponentChild } from "preact";
import { Registry } from "../braille";
import type { HostAdapter } from "../host";
import { formatDescriptor, type MessageDescriptor } from "../i18n";

export type DockSide = "left" | "right";
export const DOCK_SIDES: readonly DockSide[] = ["left", "right"];

interface PanelRenderProps {
  host: HostAdapter;
  announce: (message: string) => void;
}

export interface PanelDefinition {
  id: string;
  title: MessageDescriptor;
  icon?: string;
  defaultSide: DockSide;
  defaultWidth: number;
  minWidth?: number;
  defaultOpen: boolean;
  shortcut?: string;
  render: (props: PanelRenderProps) => ComponentChild;
}

/** The panel's title in the current language. */
export function panelTitle(definition: PanelDefinition): string {
  return formatDescriptor(definition.title);
}

/** The panels by id, in the order of their first registration. */
export class PanelRegistry {
  private readonly panels = new Registry<PanelDefinition, never>([], { missing: "Unknown panel: " });

  /** A second registration of an id replaces the panel in its place. */
  register(definition: PanelDefinition): void {
    this.panels.register(definition);
  }

  has(id: string): boolean {
    return this.panels.has(id);
  }

  get(id: string): PanelDefinition {
    return this.panels.get(id);
  }

  list(): readonly PanelDefinition[] {
    return this.panels.list();
  }

  /** Calls the listener after every registration; returns its removal. */
  onChange(listener: () => void): () => void {
    return this.panels.onChange(listener);
  }
}

export const panelRegistry = new PanelRegistry();
