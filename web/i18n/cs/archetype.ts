// The archetypes: recipes that turn a source image into rows, and running them.
import type { Catalogue } from "../catalogues";

const archetype = (): Catalogue => ({
  "archetype.fillIn": "Cvičení s doplňováním",
  "archetype.fillInDescription": "Text s mezerami, které čtenář doplní; z každé mezery se stane plný znak ⠿.",
  "archetype.plainText": "Prostý text (OCR)",
  "archetype.plainTextDescription": "Rozpozná text na obrázku (OCR); z odstavců se stanou textové řádky.",

  "archetype.run.assistant": "Přepsat asistentem",
  "archetype.run.default": "Spustit",
  "archetype.run.image": "Zpracovat obrázek",
  "archetype.run.noArchetype": "Tento dokument nemá archetyp",
  "archetype.run.noAssistant": "Asistent není nastaven (panel Asistent → nastavení).",
  "archetype.run.noOcr": "Není k dispozici žádný nástroj OCR. Nainstalujte Tesseract nebo nastavte poskytovatele asistenta, který umí pracovat s obrázky.",
  "archetype.run.noSource": "Tento dokument nemá zdrojový obrázek",
  "archetype.run.nothing": "{name}: není co spustit",
  "archetype.run.ocr": "Spustit OCR",
  "archetype.run.ocrEmpty": "OCR nenašlo žádný text",
  "archetype.run.ocrProposed":
    "OCR navrhlo {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}} — zkontrolujte je v panelu Asistent",
  "archetype.run.ocrSummary": "OCR ({engine}): {count, plural, one {# řádek} few {# řádky} many {# řádku} other {# řádků}}",
  "archetype.run.ocrProgramMissing":
    "Není k dispozici žádný nástroj OCR: {engine} nelze spustit z cesty „{path}“. Vyberte program v Nastavení, nebo nastavte poskytovatele asistenta, který umí pracovat s obrázky.",
  "archetype.run.running": "Běží {engine}…",
});

export default archetype;
