// The book file: new, open, save and the file dialogs' filters; whether the autosave works.
import type { Catalogue } from "../catalogues";

const file = (): Catalogue => ({
  "autosave.aborted": "databáze změny nepřijala (není plný disk?)",
  "autosave.failed": "Změny se neukládají automaticky: {reason}",
  "autosave.recovered": "Změny se opět ukládají automaticky.",
  "file.announce.newBook": "Vytvořena nová kniha",
  "file.announce.opened": "Otevřeno: {name}",
  "file.announce.saved": "Uloženo: {name}",
  "file.discardQuestion": "Kniha obsahuje neuložené změny. Chcete je zahodit?",
  "file.discardTitle": "Neuložené změny",
  "file.filter.all": "Všechny soubory",
  "file.filter.images": "Obrázky",
  "file.filter.imagesAndPdf": "Obrázky a PDF",
  "file.filter.qlt": "Quillet",
  "file.missingImages":
    "{count, plural, one {# zdrojový obrázek v souboru chybí} few {# zdrojové obrázky v souboru chybí} many {# zdrojového obrázku v souboru chybí} other {# zdrojových obrázků v souboru chybí}}; dokumenty byly otevřeny bez nich.",
  "file.openFailed": "Soubor se nepodařilo otevřít: {error}",
  "file.saveFailed": "Uložení se nezdařilo: {error}",
  "file.untitled": "Bez názvu",
  "file.untitledFileName": "bez názvu",
});

export default file;
