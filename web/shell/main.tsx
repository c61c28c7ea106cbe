// The page's main module: the book store starts restoring, the registries are
// filled in their fixed order, the desktop host is built, and the user
// interface is mounted.
import "./topWindowOnly";
import { render } from "preact";
import { bookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { documentsPanel, panelRegistry, structurePanel } from "../panels";
import { BOOK_SHOWN_MARK } from "./App";
import { bindPanelsToBookStore } from "./bookBinding";
import { DesktopRoot } from "./DesktopRoot";
import "./desktopHost";

bindPanelsToBookStore();

// Row-type modules (with the notation modules and music), then translators, then panels.
registerModules();
registerTranslators();
panelRegistry.register(documentsPanel);
panelRegistry.register(structurePanel);

const mount = document.getElementById("app");
if (mount) render(<DesktopRoot />, mount);

// The restored book is on screen one frame after the restore has settled.
void bookStore.ready.then(() => requestAnimationFrame(() => performance.mark(BOOK_SHOWN_MARK)));
