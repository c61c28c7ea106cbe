// Announcements of edits, for the screen reader's live region.
import type { Catalogue } from "../catalogues";

const announce = (): Catalogue => ({
  "announce.copied": "Zkopírováno: {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "announce.cut": "Vyjmuto: {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "announce.documentAdded": "Dokument přidán",
  "announce.documentDeleted": "Smazáno: {name}",
  "announce.documentsSelectedForExport":
    "{count, plural, one {# dokument vybrán} few {# dokumenty vybrány} many {# dokumentu vybráno} other {# dokumentů vybráno}} k exportu",
  "announce.movedDown": "Přesunuto dolů",
  "announce.movedUp": "Přesunuto nahoru",
  "announce.pageBreakInserted": "Vložen konec stránky",
  "announce.pasted": "Vloženo: {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "announce.redone": "Znovu provedeno",
  "announce.rowInsertedAbove": "Řádek vložen výše",
  "announce.rowInsertedBelow": "Řádek vložen níže",
  "announce.rowType": "Typ: {type}",
  "announce.rowsDeleted": "Smazáno: {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "announce.undone": "Vráceno zpět",
});

export default announce;
