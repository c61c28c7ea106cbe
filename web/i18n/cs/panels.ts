// The docks and their panels, and the layout presets.
import type { Catalogue } from "../catalogues";

const panels = (): Catalogue => ({
  "panel.allOnSide": "Všechny panely na této straně",
  "panel.announce.closed": "Panel {title} zavřen",
  "panel.announce.hidden": "Panel {title} skryt",
  "panel.announce.layoutReset": "Rozložení panelů obnoveno",
  "panel.announce.moved": "Panel {title} přesunut {side, select, left {doleva} other {doprava}}",
  "panel.announce.shown": "Panel {title} zobrazen",
  "panel.announce.widthReset": "Šířka panelu obnovena",
  "panel.assistant": "Asistent",
  "panel.choose": "Vybrat panel (na této straně: {count})",
  "panel.close": "Zavřít panel {title}",
  "panel.dockLabel": "{side, select, left {Levé} other {Pravé}} panely",
  "panel.documents": "Dokumenty",
  "panel.moveTo": "Přesunout panel {title} {side, select, left {doleva} other {doprava}}",
  "panel.moveToShort": "Přesunout {side, select, left {doleva} other {doprava}}",
  "panel.preview": "Stránky",
  "panel.properties": "Vlastnosti",
  "panel.resize": "Změnit šířku {side, select, left {levého} other {pravého}} panelu",
  "panel.resizeHint": "Tažením změníte šířku, dvojitým kliknutím ji obnovíte",
  "panel.source": "Zdroj",
  "panel.structure": "Struktura",

  "layout.editing": "Psaní",
  "layout.editingDescription": "Jen dokumenty — nejširší editor",
  "layout.proofing": "Korektura",
  "layout.proofingDescription": "Struktura a stránky k tisku",
  "layout.transcribing": "Přepis",
  "layout.transcribingDescription": "Zdrojový obrázek a asistent vedle editoru",
  "panel.closeKey": "Zavřít panel, jehož karta má fokus",
  "panel.foldKey": "Znovu sbalit panely rozbalené v malém okně",
});

export default panels;
