// The Book and View tabs fill the places the editor's ribbon holds for them.
import { ribbonTabRegistry } from "../../editor";
import { defineMessage } from "../../i18n";
import { BookTab } from "./BookTab";
import { ViewTab } from "./ViewTab";

export function registerBookAndViewTabs(): void {
  ribbonTabRegistry.register({ id: "book", label: defineMessage("ribbon.tab.book", "Book"), contextual: false, content: BookTab });
  ribbonTabRegistry.register({ id: "view", label: defineMessage("ribbon.tab.view", "View"), contextual: false, content: ViewTab });
}
