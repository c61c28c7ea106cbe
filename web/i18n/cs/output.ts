// Export, embossing, the export scope and the accessible HTML.
import type { Catalogue } from "../catalogues";

const output = (): Catalogue => ({
  "emboss.cancelled": "Tisk zrušen",
  "emboss.failed": "Tisk se nezdařil: {printer}",
  "emboss.nothing": "Není co tisknout: vybrané dokumenty jsou prázdné",
  "emboss.sending": "Odesílání na tiskárnu {printer}…",
  "emboss.sent": "Odesláno na tiskárnu {printer}",

  "export.bundleLabel": "Balíček PDF + NC",
  "export.cancelled": "Export zrušen",
  "export.done": "{label}: export byl úspěšně dokončen",
  "export.failed": "{label}: export se nezdařil",
  "export.filter.brf": "Braille Ready Format",
  "export.filter.html": "Přístupné HTML",
  "export.filter.pdf": "Dokument PDF",
  "export.filter.pef": "Portable Embosser Format",
  "export.filter.zip": "Archiv ZIP",
  "export.generating": "{label}: probíhá export…",
  "export.nothing": "Není co exportovat: vybrané dokumenty jsou prázdné",
  "export.untranslatable.message":
    "{count, plural, one {# řádek obsahuje} few {# řádky obsahují} many {# řádku obsahuje} other {# řádků obsahuje}} znaky, které překladová tabulka {table} neumí přeložit. Ve výstupu z nich budou prázdné znaky.\n\n{rows}\n\nPřesto exportovat?",
  "export.untranslatable.more": "… a dalších {count}",
  "export.untranslatable.row": "Řádek {row} ({type}){chars}",
  "export.untranslatable.title": "Nepřeložitelné znaky",

  "html.footer": "Exportováno z Quilletu",
  "html.math": "Matematický zápis",
  "html.pageBreak": "Konec stránky",
  "html.raw": "Zápis v Braillově písmu",

  "scope.book": "Celá kniha",
  "scope.current": "Aktuální dokument",
  "scope.selection": "Vybrané dokumenty…",
  "scope.selectionCount": "Vybrané dokumenty ({count})…",
});

export default output;
