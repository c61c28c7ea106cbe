// The page's main module: the book store starts restoring, the registries are
// filled in their fixed order, the desktop host is built, and the user
// interface is mounted.
import "./topWindowOnly";
import { render } from "preact";
import { assistantPanel, startAssistantSession } from "../assistant";
import { startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { currentExportRequest, droppedFilesHandlers, importOpeners } from "../editor";
import {
  archetypeDisplayName,
  archetypeRegistry,
  archetypeRunLabel,
  findArchetype,
  importDrop,
  importSession,
  normaliseSourceImage,
  registerArchetypes,
  restoreWaitingPages,
  runArchetype,
  uprightImage,
} from "../import";
import { mapHostError } from "../host";
import { brfExportSpec, runExport } from "../output";
import { documentsPanel, pagesPanel, panelRegistry, propertiesPanel, sourcePanel, structurePanel } from "../panels";
import { announce } from "./announce";
import { BOOK_SHOWN_MARK } from "./App";
import { documentStoreOf } from "./bookBinding";
import { DesktopRoot } from "./DesktopRoot";
import { desktopHost } from "./desktopHost";
import { registerBookAndViewTabs } from "./tabs/register";

const bookStore = startBookStore();
// Without its data folder the web view keeps nothing: the user is told why at once.
const dataFolderFailure = window.__QUILLET_IPC__?.dataFolderFailure;
if (dataFolderFailure) bookStore.reportStorageUnavailable(mapHostError(dataFolderFailure).message);
// The conversation comes back once the book store has restored the book. The
// model sees a source image turned as the user sees it in the Source panel.
const assistantSession = startAssistantSession(bookStore, { upright: uprightImage });

// Row-type modules (with the notation modules and music), archetypes, translators, then panels.
registerModules();
registerArchetypes();
registerTranslators();
const documents = { store: documentStoreOf(bookStore), archetypeName: archetypeDisplayName };
panelRegistry.register(documentsPanel(documents));
panelRegistry.register(structurePanel(documents));
panelRegistry.register(sourcePanel({ store: bookStore, normalise: normaliseSourceImage }));
panelRegistry.register(assistantPanel(assistantSession));
panelRegistry.register(pagesPanel({ store: bookStore }));
panelRegistry.register(
  propertiesPanel({
    store: bookStore,
    archetypes: archetypeRegistry,
    runLabel: (id) => archetypeRunLabel(findArchetype(id)),
    runArchetype,
  }),
);
registerBookAndViewTabs();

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
// Import pages that a crash left waiting while their documents were being created come back.
void bookStore.ready.then(() => restoreWaitingPages(desktopHost, announce)).catch((failure) => console.error("import: waiting pages", failure));

// Under WebDriver the end-to-end tests start a BRF export of the scope through this hook.
if (window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletExportBrf?: () => Promise<void> }).__quilletExportBrf = () =>
    runExport(desktopHost, announce, brfExportSpec(), currentExportRequest());
}
