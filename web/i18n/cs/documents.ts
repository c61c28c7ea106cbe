// The book's documents: the documents panel, the structure outline, the
// document picker and deleting a document.
import type { Catalogue } from "../catalogues";

const documents = (): Catalogue => ({
  "book.deleteDocument": "Smazat „{name}“? Tuto akci nelze vrátit.",
  "book.deleteDocumentTitle": "Smazat dokument",
  "book.deleteDocumentWithChildren":
    "Smazat „{name}“ včetně {count, plural, one {# poddokumentu} few {# poddokumentů} many {# poddokumentu} other {# poddokumentů}}? Tuto akci nelze vrátit.",

  "docPicker.all": "Vše",
  "docPicker.count": "Vybráno {selected} (celkem {total})",
  "docPicker.none": "Nic",
  "docPicker.title": "Vybrat dokumenty",
  "docPicker.unnamed": "(bez názvu)",

  "docTree.actions": "Akce s dokumentem",
  "docTree.archetype": "Archetyp: {name}",
  "docTree.delete": "Smazat dokument",
  "docTree.deleteTitle": "Smazat ({key})",
  "docTree.hasSource": "Má zdrojový obrázek",
  "docTree.indent": "Odsadit",
  "docTree.indentTitle": "Odsadit (udělat z dokumentu poddokument předchozího)",
  "docTree.list": "Dokumenty knihy",
  "docTree.moved": "Přesunuto {direction, select, up {nahoru} down {dolů} indent {dovnitř} other {ven}}",
  "docTree.name": "Název dokumentu",
  "docTree.new": "Nový dokument",
  "docTree.newSub": "Nový poddokument",
  "docTree.newTitle": "Nový dokument (za aktuálním)",
  "docTree.outdent": "Předsadit",
  "docTree.rename": "Přejmenovat dokument",
  "docTree.renameTitle": "Přejmenovat ({key})",
  "docTree.toEditor": "Přejít na řádky dokumentu v editoru",
  "docTree.unnamed": "(bez názvu)",

  "outline.empty": "Zatím tu nejsou žádné nadpisy ani konce stránek. Strukturu vytvoříte přidáním řádku typu Nadpis.",
  "outline.emptyHeading": "(prázdný nadpis)",
  "outline.jumpKey": "Přejít na řádek nadpisu nebo konce stránky",
  "outline.jumped": "Přechod na: {label}",
  "outline.label": "Struktura dokumentu",
  "outline.nodeWithCount": "{label}, {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "outline.row": "Řádek {row}",
  "outline.rowWithCount": "Řádek {row} · {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "outline.summary":
    "{rows, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}} · {headings, plural, one {# nadpis} few {# nadpisy} many {# nadpisu} other {# nadpisů}}",
});

export default documents;
