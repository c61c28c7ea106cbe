// The page's main module: the book store starts restoring, the registries are
// filled in their fixed order, the desktop host is built, and the user
// interface is mounted.
import "./topWindowOnly";
import { render } from "preact";
import { assistantPanel, startAssistantSession } from "../assistant";
import { startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { droppedFilesHandlers, importOpeners } from "../editor";
import { archetypeDisplayName, importDrop, importSession, registerArchetypes } from "../import";
import { documentsPanel, panelRegistry, structurePanel } from "../panels";
import { BOOK_SHOWN_MARK } from "./App";
import { documentStoreOf } from "./bookBinding";
import { DesktopRoot } from "./DesktopRoot";
import { desktopHost } from "./desktopHost";

const bookStore = startBookStore();
// The conversation comes back once the book store has restored the book.
const assistantSession = startAssistantSession(bookStore);

// Row-type modules (with the notation modules and music), archetypes, translators, then panels.
registerModules();
registerArchetypes();
registerTranslators();
const documents = { store: documentStoreOf(bookStore), archetypeName: archetypeDisplayName };
panelRegistry.register(documentsPanel(documents));
panelRegistry.register(structurePanel(documents));
panelRegistry.register(assistantPanel(assistantSession));

// The Import buttons and files dropped onto the editor open the import dialog.
importOpeners.register({ id: "import-dialog", open: () => importSession.show() });
droppedFilesHandlers.register({
  id: "import-dialog",
  take: (images, pdf) => {
    importSession.show();
    importDrop(pdf ? [...images, pdf] : images, desktopHost).catch((failure) => console.error("import: dropped files", failure));
  },
});

const mount = document.getElementById("app");
if (mount) render(<DesktopRoot />, mount);

// The restored book is on screen one frame after the restore has settled.
void bookStore.ready.then(() => requestAnimationFrame(() => performance.mark(BOOK_SHOWN_MARK)));
