// The archetypes: recipes that turn a source image into rows.
import type { Catalogue } from "../catalogues";

const archetype = (): Catalogue => ({
  "archetype.fillIn": "Cvičení s doplňováním",
  "archetype.fillInDescription": "Text s mezerami, které čtenář doplní; z každé mezery se stane plný znak ⠿.",
  "archetype.plainText": "Prostý text (OCR)",
  "archetype.plainTextDescription": "Rozpozná text na obrázku (OCR); z odstavců se stanou textové řádky.",
});

export default archetype;
