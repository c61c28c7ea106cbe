import { createNotationModule, dotsMap, greekCapital, greekSmall } from "./notation";
import { EQUIVALENT, GREATER_OR_EQUAL, LESS_OR_EQUAL, NOT_ELEMENT, NOT_EQUAL } from "./signs";

// Greek letters of a math row; these differ from the Czech translator's
// cells in η, θ, χ and ω, and inside a math row these apply.
const mathGreekCells: Record<string, string> = {
  α: "1", β: "12", γ: "1245", δ: "145", ε: "15", ζ: "1356", η: "345", θ: "125", ι: "24",
  κ: "13", λ: "123", μ: "134", ν: "1345", ξ: "1346", ο: "135", π: "1234", ρ: "1235",
  σ: "234", ς: "234", τ: "2345", υ: "13456", φ: "124", χ: "14", ψ: "12346", ω: "2456",
};
const GREEK_CAPITALS = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ";
const mathGreekCapitalCells: Record<string, string> = Object.fromEntries(
  [...GREEK_CAPITALS].map((capital) => [capital, mathGreekCells[capital.toLowerCase()]]),
);

export const MathModule = createNotationModule({
  type: "math",
  displayName: "Math",
  ribbonTab: "math",
  previewClass: "preview-math",
  symbols: dotsMap([
    ["√", "146"], ["∞", "1345"], ["∫", "2346"], ["∂", "1456"], ["×", "346"],
    ["\u2212", "36"], ["·", "3"], ["≠", NOT_EQUAL], ["∀", "1236"], ["∃", "134"],
    ["∈", "15"], ["∉", NOT_ELEMENT], ["⊂", "12346"], ["⊃", "13456"],
    ["∩", "256"], ["∪", "356"], ["∅", "1356"], ["∧", "26"], ["∨", "35"], ["¬", "256"],
    ["‹", "126"], ["›", "345"], ["÷", "256"], ["≤", LESS_OR_EQUAL], ["≥", GREATER_OR_EQUAL], ["≡", EQUIVALENT],
    ["\u223C", "35"],
    ...greekSmall(mathGreekCells),
    ...greekCapital(mathGreekCapitalCells),
  ]),
  controls: dotsMap([
    ["frac-open", "23"], ["frac-close", "56"],
    ["math-floor-open", "3"], ["math-floor-close", "23"],
    ["math-ceil-open", "4"], ["math-ceil-close", "45"],
    ["math-compose", "256"], ["math-aleph", "1"],
    ["sqrt", "146"], ["infinity", "1345"], ["integral", "2346"], ["partial", "1456"],
    ["neq", NOT_EQUAL], ["leq", LESS_OR_EQUAL], ["geq", GREATER_OR_EQUAL], ["plusminus", "235"],
    ["logic-forall", "1236"], ["logic-exists", "134"], ["logic-and", "26"], ["logic-or", "35"],
    ["logic-not", "256"], ["logic-elem", "15"], ["logic-subset", "12346"],
    ["logic-intersect", "256"], ["logic-union", "356"], ["logic-empty", "1356"],
    ["logic-equiv", EQUIVALENT], ["stat-sum", "234"],
  ]),
});

export const PhoneticsModule = createNotationModule({
  type: "phonetics",
  displayName: "Phonetics",
  ribbonTab: "fonetics",
  symbols: dotsMap([
    ["ɒ", "1"], ["ɑ", "345 1"], ["æ", "16 1"], ["ɐ", "4 1"], ["ə", "246"],
    ["ɛ", "345 15"], ["œ", "16 15"], ["ɤ", "4 135"], ["ø", "4 15"], ["ɪ", "4 24"],
    ["ʊ", "345 136"], ["ʌ", "345 135"], ["ɔ", "4 135"],
    ["ɯ", "4 136"], ["ð", "4 145"], ["ŋ", "2346"], ["ɸ", "4 124"], ["ʀ", "4 1235"],
    ["ç", "4 16"], ["ʃ", "156"], ["ʒ", "2356"], ["ʡ", "35"], ["\u02D9", "3"],
    ["β", "45 12"], ["θ", "45 125"], ["χ", "45 14"],
  ]),
  controls: dotsMap([
    ["ipa-stress", "12456"], ["ipa-sec-stress", "456"], ["ipa-long", "56"],
  ]),
});

export const ChemistryModule = createNotationModule({
  type: "chemistry",
  displayName: "Chemistry",
  ribbonTab: "chemistry",
  symbols: dotsMap([
    ["₁", "2"], ["₂", "23"], ["₃", "25"], ["₄", "256"], ["₅", "26"],
    ["₆", "235"], ["₇", "2356"], ["₈", "236"], ["₉", "35"], ["₀", "356"],
    ["→", "25"], ["⇌", "25 256"],
  ]),
  controls: dotsMap([
    ["chem-triple", "123456"], ["chem-branch-open", "12346"], ["chem-branch-close", "13456"],
    ["chem-cycle", "1245"], ["chem-benzene", "123456"], ["chem-electron", "5"],
    ["chem-epair", "56"], ["chem-eup", "1456"], ["chem-edown", "3456"],
    ["chem-orb-l", "12346"], ["chem-orb-r", "13456"],
  ]),
});
