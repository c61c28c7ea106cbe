import type { CharTable } from "../charTranslator";
import { COMMON_PUNCTUATION } from "./punctuation";

export const GREEK_TABLE: CharTable = {
  id: "gr",
  displayName: "Greek Braille",
  letters: [
    {
      α: "1", β: "12", γ: "1245", δ: "145", ε: "15", ζ: "1356", η: "345", θ: "1456", ι: "24", κ: "13",
      λ: "123", μ: "134", ν: "1345", ξ: "1346", ο: "135", π: "1234", ρ: "1235", ς: "234", σ: "234",
      τ: "2345", υ: "13456", φ: "124", χ: "125", ψ: "12346", ω: "245", ϊ: "24", ϋ: "13456", ά: "1",
      έ: "15", ή: "345", ί: "24", ό: "135", ύ: "13456", ώ: "245",
    },
  ],
  punctuation: [
    COMMON_PUNCTUATION,
    { ";": "26", "+": "2346", "*": "16", "/": "34", "(": "2356", ")": "2356" },
  ],
};
