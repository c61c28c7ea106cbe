// The ribbon's tabs. The editor registers Home and the contextual palettes;
// other subsystems register theirs (Book, View) and the ribbon shows them at once.
import type { ComponentType } from "preact";
import type { Announce, HostAdapter } from "../host";
import { defineMessage, type MessageDescriptor } from "../i18n";
import { HomeTab } from "./HomeTab";
import { ChemistryPalette, MathPalette, MusicPalette, PhoneticsPalette, SpecialPalette } from "./palettes";
import { Registry } from "./registry";

export interface TabProps {
  host: HostAdapter;
  announce: Announce;
}

export interface RibbonTabDefinition {
  readonly id: string;
  label: MessageDescriptor;
  /** Shown only for an active row whose module names this tab; fixed tabs come first, in registration order. */
  contextual: boolean;
  content: ComponentType<TabProps>;
}

export const ribbonTabRegistry = new Registry<RibbonTabDefinition>([
  { id: "home", label: defineMessage("ribbon.tab.home", "Home"), contextual: false, content: HomeTab },
  { id: "math", label: defineMessage("ribbon.tab.math", "Math"), contextual: true, content: MathPalette },
  { id: "fonetics", label: defineMessage("ribbon.tab.phonetics", "Phonetics"), contextual: true, content: PhoneticsPalette },
  { id: "chemistry", label: defineMessage("ribbon.tab.chemistry", "Chemistry"), contextual: true, content: ChemistryPalette },
  { id: "music", label: defineMessage("ribbon.tab.music", "Music"), contextual: true, content: MusicPalette },
  { id: "special", label: defineMessage("ribbon.tab.symbols", "Symbols"), contextual: true, content: SpecialPalette },
]);
