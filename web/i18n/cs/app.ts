// The application frame, the common buttons and the names of new documents.
import type { Catalogue } from "../catalogues";

const app = (): Catalogue => ({
  "app.editorLabel": "Editor Quillet",
  "app.skipToEditor": "Přeskočit na editor",

  "common.cancel": "Zrušit",
  "common.choose": "Vybrat…",
  "common.close": "Zavřít",
  "common.delete": "Smazat",
  "common.error": "Chyba",
  "common.fit": "Přizpůsobit",
  "common.loading": "Načítání…",
  "common.moveDown": "Posunout dolů",
  "common.moveUp": "Posunout nahoru",
  "common.none": "(žádný)",
  "common.ok": "OK",
  "common.remove": "Odebrat",
  "common.rotateLeft": "Otočit doleva",
  "common.rotateRight": "Otočit doprava",
  "common.save": "Uložit",
  "common.zoomIn": "Přiblížit",
  "common.zoomOut": "Oddálit",

  "document.defaultName": "Dokument {n}",
});

export default app;
