// The page's main module: the book store starts restoring, the registries are
// filled in their fixed order, the desktop host is built, and the user
// interface is mounted.
import { render } from "preact";
import { bookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { bindDocumentStore, documentsPanel, panelRegistry, structurePanel } from "../panels";
import { bindShellBookStore } from "./bookPort";
import { BOOK_SHOWN_MARK } from "./App";
import { DesktopRoot } from "./DesktopRoot";
import "./host/desktop";

bindShellBookStore(bookStore);
bindDocumentStore({
  book: bookStore.book,
  activeDocId: bookStore.activeDocId,
  document: bookStore.document,
  addDocument: ({ parentId, afterId }) => bookStore.addDocument(undefined, parentId, afterId),
  setActiveDocument: (id) => bookStore.setActiveDocument(id),
  renameDocument: (id, name) => bookStore.renameDocument(id, name),
  deleteDocument: (id) => bookStore.deleteDocument(id),
  moveDocument: (id, direction) => bookStore.moveDocument(id, direction),
  canMoveDocument: (id, direction) => bookStore.canMoveDocument(id, direction),
});

// Row-type modules (with the notation modules and music), then translators, then panels.
registerModules();
registerTranslators();
panelRegistry.register(documentsPanel);
panelRegistry.register(structurePanel);

const mount = document.getElementById("app");
if (mount) render(<DesktopRoot />, mount);

// The restored book is on screen one frame after the restore has settled.
void bookStore.ready.then(() => requestAnimationFrame(() => performance.mark(BOOK_SHOWN_MARK)));
