// The View tab: panels, layouts, the editor's braille column, help and settings.
import type { Catalogue } from "../catalogues";

const viewTab = (): Catalogue => ({
  "ribbon.view.brailleColumn": "Sloupec Braille",
  "ribbon.view.collapse": "Sbalit pás karet",
  "ribbon.view.collapseTitle": "Zobrazit jen názvy karet",
  "ribbon.view.editor": "Editor",
  "ribbon.view.help": "Nápověda",
  "ribbon.view.hideBraille": "Skrýt sloupec Braille",
  "ribbon.view.hidePanel": "Skrýt panel {title}",
  "ribbon.view.layout": "Rozložení",
  "ribbon.view.layoutApplied": "Rozložení: {title}",
  "ribbon.view.panels": "Panely",
  "ribbon.view.resetLayout": "Obnovit rozložení",
  "ribbon.view.resetLayoutTitle": "Vrátit polohu, šířku a viditelnost panelů na výchozí",
  "ribbon.view.settingsTitle": "Nastavení aplikace (jazyk, OCR, asistent)",
  "ribbon.view.shortcuts": "Zkratky",
  "ribbon.view.shortcutsTitle": "Klávesové zkratky",
  "ribbon.view.showBraille": "Zobrazit sloupec Braille",
  "ribbon.view.showPanel": "Zobrazit panel {title}",
});

export default viewTab;
