// The import dialog: pages from files, the scanner and PDFs, task rectangles,
// and the documents made from them.
import type { Catalogue } from "../catalogues";

const importing = (): Catalogue => ({
  "import.addFiles": "Přidat obrázky / PDF…",
  "import.addTask": "+ Úloha",
  "import.addTaskTitle": "Přidat obdélník úlohy doprostřed (pak ho posuňte šipkami)",
  "import.canvasHint": "Tažením po stránce označíte úlohu · tažením obdélník posunete · úchyty mění velikost · Del odstraní",
  "import.createDocuments": "Vytvořit dokumenty",
  "import.createFailed":
    "Dokument „{name}“ se nepodařilo vytvořit: {detail}. {count, plural, one {Byl vytvořen # dokument} few {Byly vytvořeny # dokumenty} many {Bylo vytvořeno # dokumentu} other {Bylo vytvořeno # dokumentů}}; zbylé stránky a úlohy zůstávají v dialogu.",
  "import.created":
    "{documents, plural, one {Vytvořen # dokument} few {Vytvořeny # dokumenty} many {Vytvořeno # dokumentu} other {Vytvořeno # dokumentů}} z {pages, plural, one {# stránky} other {# stránek}}",
  "import.creating": "Vytváření dokumentů…",
  "import.discardQuestion":
    "Zahodit {count, plural, one {# nezpracovanou stránku} few {# nezpracované stránky} many {# nezpracované stránky} other {# nezpracovaných stránek}}?",
  "import.dropOverlay": "Pusťte sem obrázky nebo soubory PDF",
  "import.help.create": "nové dokumenty se přidají na konec knihy.",
  "import.help.load": "sem přetáhněte obrázky nebo soubory PDF, nebo je přidejte tlačítkem nahoře.",
  "import.help.loadScanner": "sem přetáhněte obrázky nebo soubory PDF, přidejte je tlačítkem nahoře, nebo skenujte.",
  "import.help.loadTitle": "Načíst stránky",
  "import.help.tasks":
    "tažením po stránce vyznačte obdélníky; z každého vznikne samostatný dokument s výřezem jako zdrojovým obrázkem. Stránka bez úloh se stane jedním dokumentem.",
  "import.help.tasksTitle": "Označit úlohy",
  "import.imageName": "Obrázek",
  "import.importPages": "Importovat {count, plural, one {# stránku} few {# stránky} many {# stránky} other {# stránek}}",
  "import.importing": "Importování…",
  "import.loading": "Načítání {count, plural, one {# obrázku} few {# obrázků} many {# obrázku} other {# obrázků}}…",
  "import.pageLimit":
    "V importu může najednou čekat nejvýše {max} stránek{waiting, plural, =0 {} one {, a # stránka už čeká} few {, a # stránky už čekají} many {, a # stránky už čeká} other {, a # stránek už čeká}}: vyberte méně stránek.",
  "import.pageScanned": "Stránka naskenována",
  "import.pageTools": "Stránka",
  "import.pages": "Stránky",
  "import.pagesEmpty": "Sem přetáhněte obrázky nebo soubory PDF, nebo použijte tlačítka nahoře.",
  "import.pdfFrom": "Importovat stránky z {name}.pdf",
  "import.pdfImported": "Z PDF importováno stránek: {count}",
  "import.pdfPageFailed": "Stránku {page} souboru {name}.pdf se nepodařilo vykreslit: {detail}",
  "import.pdfPageName": "{name} – s. {page}",
  "import.pdfPassword": "Heslo k PDF:",
  "import.pdfPasswordWrong": "Nesprávné heslo. Heslo k PDF:",
  "import.pdfThumbFailed": "Tuto stránku nelze zobrazit",
  "import.pdfTitle": "Import stránek z PDF",
  "import.pdfUnreadable": "Soubor {file} se nepodařilo otevřít: {detail}",
  "import.photo": "Vyfotit…",
  "import.photoTitle": "Pořídit fotografii (telefony a tablety)",
  "import.processQuestion":
    "{pages, plural, one {# stránka} few {# stránky} many {# stránky} other {# stránek}} → {documents, plural, one {# nový dokument} few {# nové dokumenty} many {# nového dokumentu} other {# nových dokumentů}} na konci knihy. Pokračovat?",
  "import.rangePlaceholder": "např. 1-3, 7",
  "import.removePage": "Odebrat stránku",
  "import.removePageNamed": "Odebrat stránku {name}",
  "import.rendering": "Vykreslování stránky {page} ({done}/{total})…",
  "import.resolution": "Rozlišení",
  "import.rotate180": "Otočit o 180°",
  "import.scan": "Skenovat…",
  "import.scanName": "Sken {n}",
  "import.scanner": "Skener",
  "import.scanning": "Skenování…",
  "import.status":
    "{pages, plural, one {# stránka} few {# stránky} many {# stránky} other {# stránek}}, {tasks, plural, one {# úloha} few {# úlohy} many {# úlohy} other {# úloh}}",
  "import.taskName": "Úloha {n}",
  "import.taskRects": "Obdélníky úloh",
  "import.tasks.empty": "Žádné úlohy: celá stránka se stane jedním dokumentem. Úlohy označíte tažením po stránce.",
  "import.tasks.header": "Úlohy na této stránce",
  "import.tasks.list": "Úlohy",
  "import.tasks.noArchetype": "(bez archetypu)",
  "import.tasks.remove": "Odebrat úlohu",
  "import.tasks.rename": "Název úlohy",
  "import.tasks.renameHint": "Přejmenujete dvojitým kliknutím nebo klávesou F2",
  "import.title": "Import stránek",
  "import.unreadable": "Nelze přečíst: {files}",
});

export default importing;
