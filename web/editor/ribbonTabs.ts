// The ribbon's tabs. The editor brings Home and the contextual palettes, and
// holds the places of the Book and View tabs, whose subsystem registers their
// content under the same ids; the ribbon shows a registration at once.
import type { ComponentType } from "preact";
import { Registry } from "../braille";
import type { Announce, HostAdapter } from "../host";
import { defineMessage, type MessageDescriptor } from "../i18n";
import { HomeTab } from "./HomeTab";
import { ChemistryPalette, MathPalette, MusicPalette, PhoneticsPalette, SpecialPalette } from "./palettes";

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

/** The content of a fixed tab whose subsystem has not registered yet. */
const NoContent = () => null;

export const ribbonTabRegistry = new Registry<RibbonTabDefinition>([
  { id: "home", label: defineMessage("ribbon.tab.home", "Home"), contextual: false, content: HomeTab },
  { id: "book", label: defineMessage("ribbon.tab.book", "Book"), contextual: false, content: NoContent },
  { id: "view", label: defineMessage("ribbon.tab.view", "View"), contextual: false, content: NoContent },
  { id: "math", label: defineMessage("ribbon.tab.math", "Math"), contextual: true, content: MathPalette },
  { id: "fonetics", label: defineMessage("ribbon.tab.phonetics", "Phonetics"), contextual: true, content: PhoneticsPalette },
  { id: "chemistry", label: defineMessage("ribbon.tab.chemistry", "Chemistry"), contextual: true, content: ChemistryPalette },
  { id: "music", label: defineMessage("ribbon.tab.music", "Music"), contextual: true, content: MusicPalette },
  { id: "special", label: defineMessage("ribbon.tab.symbols", "Symbols"), contextual: true, content: SpecialPalette },
]);
