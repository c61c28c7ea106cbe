// Panels and the registry they are registered in once at start-up.
import type { ComponentChild } from "preact";
import { formatDescriptor, type MessageDescriptor } from "../i18n";
import type { HostAdapter } from "../host";

export type DockSide = "left" | "right";
export const DOCK_SIDES: readonly DockSide[] = ["left", "right"];

export interface PanelRenderProps {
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

export class PanelRegistry {
  // A Map keeps the order of first insertion, also when a key is set again.
  private panels = new Map<string, PanelDefinition>();
  private listeners = new Set<() => void>();

  register(definition: PanelDefinition): void {
    this.panels.set(definition.id, definition);
    for (const listener of [...this.listeners]) listener();
  }

  has(id: string): boolean {
    return this.panels.has(id);
  }

  get(id: string): PanelDefinition {
    const panel = this.panels.get(id);
    if (!panel) throw new Error(`Unknown panel: ${id}`);
    return panel;
  }

  list(): PanelDefinition[] {
    return [...this.panels.values()];
  }

  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
}

export const panelRegistry = new PanelRegistry();
