// The Book tab: documents, processing the source, export, print and embossing.
import type { Catalogue } from "../catalogues";

const bookTab = (): Catalogue => ({
  "ribbon.book.archetype": "Archetyp",
  "ribbon.book.archetypeTitle": "Jak se z tohoto cvičení vytvoří řádky",
  "ribbon.book.brfTitle": "Braille Ready Format — tabulka ASCII ve Vlastnostech → Tisk a reliéfní tisk",
  "ribbon.book.bundle": "Balíček pro reliéfní tisk",
  "ribbon.book.bundleTitle": "ZIP s PDF a soubory NC pro razicí stroj (zrcadlení osy X ve Vlastnostech → Tisk a reliéfní tisk)",
  "ribbon.book.change": "Změnit",
  "ribbon.book.changeTitle": "Změnit vybrané dokumenty",
  "ribbon.book.deleteTitle": "Smazat aktuální dokument",
  "ribbon.book.documents": "Dokumenty",
  "ribbon.book.emboss": "Reliéfní tisk",
  "ribbon.book.export": "Export",
  "ribbon.book.htmlTitle": "Přístupné HTML",
  "ribbon.book.importTitle": "Načíst naskenované stránky nebo PDF, označit cvičení a vytvořit dokumenty",
  "ribbon.book.new": "Nový",
  "ribbon.book.newTitle": "Nový dokument za aktuálním",
  "ribbon.book.pdfTitle": "PDF v braillu (body a pod nimi písmena)",
  "ribbon.book.pefTitle": "Portable Embosser Format",
  // The shortcuts dialog names this button ("Kniha → Tisk").
  "ribbon.book.print": "Tisk",
  "ribbon.book.printProperties": "Tisk a reliéfní tisk…",
  "ribbon.book.printPropertiesMissing": "Panel Vlastnosti není k dispozici",
  "ribbon.book.printPropertiesTitle": "Tabulka ASCII, volby NC a rozvržení stránky (panel Vlastnosti)",
  "ribbon.book.printTitle": "Vytisknout řádky (text i braille) na papír",
  "ribbon.book.processSource": "Zpracovat zdroj",
  "ribbon.book.runAction": "Spustit archetyp aktivního dokumentu",
  "ribbon.book.runNeedsAssistant": "Zpracování vytváří návrh přes asistenta, který v tomto sestavení není k dispozici",
  "ribbon.book.runNeedsArchetype": "Nejprve vyberte archetyp",
  "ribbon.book.runNeedsSource": "Dokument potřebuje zdrojový obrázek (panel Zdroj)",
  "ribbon.book.runTitle": "{description} — výsledkem je návrh v panelu Asistent",
  "ribbon.book.scope": "Co exportovat",
  "ribbon.book.scopeTitle": "Se kterými dokumenty pracuje export, tisk a reliéfní tisk",
  "ribbon.book.sendTo": "Odeslat na tiskárnu {printer}",
  "ribbon.book.subDoc": "Poddokument",
  "ribbon.book.subDocTitle": "Nový poddokument aktuálního dokumentu",
});

export default bookTab;
