import { defineMessage, registerCatalogueSupplement, type Catalogue, type Locale, type MessageDescriptor } from "../../i18n";
import { ControlCode } from "./controlCodes";
import { EQUIVALENT, GREATER_OR_EQUAL, LESS_OR_EQUAL, NOT_EQUAL } from "./signs";

export { ControlCode };

export type ControlCategory =
  | "cap"
  | "grade1"
  | "numeric"
  | "emphasis"
  | "math"
  | "code"
  | "science"
  | "chess"
  | "logic"
  | "astronomy"
  | "physics"
  | "electronics"
  | "graphs"
  | "music"
  | "religious"
  | "calendar"
  | "phonetics"
  | "chemistry";

export interface ControlDefinition {
  /** Glyph on the token chip and the palette entry (one to three characters). */
  abbr: string;
  label: MessageDescriptor;
  description: MessageDescriptor;
  category: ControlCategory;
}

/**
 * The dots a description states: cells written as dot numbers and separated by
 * blanks ("46 3"), a full cell given as its dots, or two cells joined by "+".
 */
type DescriptionDots = string | { fullCell: string } | { plus: [string, string] };

/** A description: its sentence (the catalogue translates it) and the dots the sign is written with. */
interface Description {
  sentence: string;
  dots?: DescriptionDots;
}

interface DotWords {
  dot: string;
  dots: string;
  fullCell(dots: string): string;
  plus(first: string, second: string): string;
}

// The words around the dots, for every interface language; the dots themselves
// come from one place, so the descriptions agree in every language.
const DOT_WORDS: Record<Locale, DotWords> = {
  en: {
    dot: "dot",
    dots: "dots",
    fullCell: (dots) => `full cell (${dots})`,
    plus: (first, second) => `dots ${hyphenated(first)} + dots ${hyphenated(second)}`,
  },
  cs: {
    dot: "bod",
    dots: "body",
    fullCell: (dots) => `plný znak (${dots})`,
    plus: (first, second) => `${dotsPhrase(first, "cs")} + ${dotsPhrase(second, "cs")}`,
  },
};

function hyphenated(cell: string): string {
  return cell.split("").join("-");
}

/**
 * How a description states a sign's dots: "dot 6" for a single dot,
 * "dots 2-3-5" for one cell, cells joined by ", " ("dots 4-6, 3").
 */
export function dotsPhrase(cellList: string, locale: Locale = "en"): string {
  const words = DOT_WORDS[locale];
  const cells = cellList.split(/\s+/).filter((c) => c !== "");
  if (cells.length === 1 && cells[0].length === 1) return `${words.dot} ${cells[0]}`;
  return `${words.dots} ${cells.map(hyphenated).join(", ")}`;
}

/** The description's sentence followed by " Braille: " and its dots, in the given language. */
function describeDots(sentence: string, dots: DescriptionDots | undefined, locale: Locale = "en"): string {
  if (dots === undefined) return sentence;
  const words = DOT_WORDS[locale];
  const phrase =
    typeof dots === "string"
      ? dotsPhrase(dots, locale)
      : "fullCell" in dots
        ? words.fullCell(dotsPhrase(dots.fullCell, locale))
        : words.plus(...dots.plus);
  return `${sentence} Braille: ${phrase}.`;
}

/** A sentence, and the sign's dots when the description states them. */
function sign(sentence: string, dots?: DescriptionDots): Description {
  return { sentence, dots };
}

type Entry = [code: ControlCode, abbr: string, label: string, category: ControlCategory, description: Description];

const C = ControlCode;

const chessPieces: [name: string, cell: string][] = [
  ["King", "13"],
  ["Queen", "12345"],
  ["Rook", "1235"],
  ["Bishop", "12"],
  ["Knight", "1345"],
  ["Pawn", "1234"],
];
const chessGlyphs = { White: "♔♕♖♗♘♙", Black: "♚♛♜♝♞♟" } as const;

const pitches = ["C", "D", "E", "F", "G", "A", "B"] as const;
// The dots of a note's pitch; the duration adds its own (none for an eighth).
const pitchDots: Record<(typeof pitches)[number], string> = {
  C: "145",
  D: "15",
  E: "124",
  F: "1245",
  G: "125",
  A: "24",
  B: "245",
};
const durations: [value: number, name: string, glyph: string, extraDots: string][] = [
  [1, "Whole", "\u{1D15D}", "36"],
  [2, "Half", "\u{1D15E}", "3"],
  [4, "Quarter", "♩", "6"],
  [8, "Eighth", "♪", ""],
  [16, "Sixteenth", "♬", "36"],
];
// A rest shares its cell with the value a sixteenth of it, as the notes do.
const rests: [value: number, name: string, glyph: string, cell: string][] = [
  [1, "Whole", "\u{1D13B}", "134"],
  [2, "Half", "\u{1D13C}", "136"],
  [4, "Quarter", "\u{1D13D}", "1236"],
  [8, "Eighth", "\u{1D13E}", "1346"],
  [16, "Sixteenth", "\u{1D13F}", "134"],
];
const ordinals = ["", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"];
const octaveCells = ["", "4", "45", "456", "5", "46", "56", "6"];
const intervalCells = ["", "", "34", "346", "3456", "35", "356", "25", "36"];

/** Sorts a cell's dots so the phrase reads "dots 1-3-4-5-6". */
function mergeDots(...parts: string[]): string {
  return [...new Set(parts.join("").split(""))].sort().join("");
}

function controlCode(id: string): ControlCode {
  return id as ControlCode;
}

function musicEntries(): Entry[] {
  const out: Entry[] = [];
  for (const [value, name, glyph, extra] of durations) {
    for (const p of pitches) {
      const label = `${p} ${name}`;
      out.push([controlCode(`m-n-${p.toLowerCase()}${value}`), p + glyph, label, "music", sign(`${label} note.`, mergeDots(pitchDots[p], extra))]);
    }
  }
  for (const [value, name, glyph, cell] of rests) {
    out.push([controlCode(`m-r-${value}`), glyph, `${name} Rest`, "music", sign(`${name} rest.`, cell)]);
  }
  for (let o = 1; o <= 7; o++) {
    const label = `${ordinals[o]} Octave`;
    const sentence = o === 4 ? `${label} (Middle C).` : `${label}.`;
    out.push([controlCode(`m-o-${o}`), `O${o}`, label, "music", sign(sentence, octaveCells[o])]);
  }
  for (let i = 2; i <= 8; i++) {
    const label = `${ordinals[i]} Interval`;
    const sentence = i === 8 ? `${label} (Octave).` : `${label}.`;
    out.push([controlCode(`m-i-${i}`), `I${i}`, label, "music", sign(sentence, intervalCells[i])]);
  }
  out.push(
    [C.MusicSharp, "♯", "Sharp", "music", sign("Sharp: raises the next note by a semitone.", "146")],
    [C.MusicFlat, "♭", "Flat", "music", sign("Flat: lowers the next note by a semitone.", "126")],
    [C.MusicNatural, "♮", "Natural", "music", sign("Natural: cancels a sharp or flat.", "16")],
    [C.MusicTrebleClef, "\u{1D11E}", "Treble Clef", "music", sign("Treble (G) clef.", "34")],
    [C.MusicBassClef, "\u{1D122}", "Bass Clef", "music", sign("Bass (F) clef.", "3456")],
    [C.MusicDot, ".", "Note Dot", "music", sign("Lengthens the note before it by half its value.", "3")],
    [C.MusicBarLine, "||", "Bar Line", "music", sign("Bar line or dash.", "36")],
  );
  return out;
}

function chessEntries(): Entry[] {
  const out: Entry[] = [];
  for (const colour of ["White", "Black"] as const) {
    const glyphs = [...chessGlyphs[colour]];
    chessPieces.forEach(([piece, cell], i) => {
      const id = controlCode(`chess-${piece.toLowerCase()}-${colour === "White" ? "w" : "b"}`);
      out.push([id, glyphs[i], `${colour} ${piece}`, "chess", sign(`${colour} ${piece.toLowerCase()} chess piece.`, cell)]);
    });
  }
  out.push(
    [C.ChessCapture, "×", "Chess Capture", "chess", sign("Capture in a chess move.", "346")],
    [C.ChessCheck, "+", "Chess Check", "chess", sign("Check in a chess move.", "235")],
    [C.ChessCheckmate, "#", "Chess Checkmate", "chess", sign("Checkmate in a chess move.", "3456")],
    [C.ChessDash, "–", "Chess Dash", "chess", sign("Dash between the squares of a chess move.", "36")],
  );
  return out;
}

const entries: Entry[] = [
  [C.CapitalLetter, "⬆", "Capital Letter", "cap", sign("Marks the next letter as uppercase.", "6")],
  [C.CapitalWord, "⬆⬆", "Capital Word", "cap", sign("Marks the next word as uppercase.", "66")],
  [C.CapitalPassage, "⬆⬆⬆", "Capital Passage", "cap", sign("Marks all text until terminator as uppercase.", "666")],
  [C.CapitalTerminator, "⬆▪", "Capital Terminator", "cap", sign("Ends a capital-passage block.", "63")],
  [C.Grade1Word, "G1", "Grade 1 Word", "grade1", sign("Switches the next word to Grade 1 (uncontracted).", "56")],
  [C.Grade1Passage, "G1…", "Grade 1 Passage", "grade1", sign("Switches all text until terminator to Grade 1.", "56 56")],
  [C.Grade1Terminator, "G1▪", "Grade 1 Terminator", "grade1", sign("Ends a Grade 1 passage.", "56 3")],
  [C.NumberIndicator, "#", "Number Indicator", "numeric", sign("Switches to numeric mode.", "3456")],
  [C.LetterIndicator, "a", "Letter Indicator", "numeric", sign("Returns to letter mode from numeric mode.", "56")],
  [C.FillBlank, "▮", "Fill-in gap", "numeric", sign("A gap the reader fills in.", { fullCell: "123456" })],
  [C.ItalicOpen, "I(", "Italic Open", "emphasis", sign("Opens italic emphasis.", "46")],
  [C.ItalicClose, "I)", "Italic Close", "emphasis", sign("Closes italic emphasis.", "46 3")],
  [C.BoldOpen, "B(", "Bold Open", "emphasis", sign("Opens bold emphasis.", "45")],
  [C.BoldClose, "B)", "Bold Close", "emphasis", sign("Closes bold emphasis.", "45 3")],
  [C.UnderlineOpen, "U(", "Underline Open", "emphasis", sign("Opens underline emphasis.", "456")],
  [C.UnderlineClose, "U)", "Underline Close", "emphasis", sign("Closes underline emphasis.", "456 3")],
  [C.FractionOpen, "f(", "Fraction Open", "math", sign("Opens a fraction expression.", "1456")],
  [C.FractionClose, "f)", "Fraction Close", "math", sign("Closes a fraction expression.", "34")],
  [C.CodeBlockOpen, "c{", "Code Block Open", "code", sign("Opens a code block (programming extension).")],
  [C.CodeBlockClose, "c}", "Code Block Close", "code", sign("Closes a code block (programming extension).")],
  [C.ArrowRight, "→", "Arrow Right", "science", sign("Arrow pointing right.", "25")],
  [C.ArrowLeft, "←", "Arrow Left", "science", sign("Arrow pointing left.", "256")],
  [C.ArrowUp, "↑", "Arrow Up", "science", sign("Arrow pointing up.", "136")],
  [C.ArrowDown, "↓", "Arrow Down", "science", sign("Arrow pointing down.", "146")],
  [C.ArrowUpRight, "↗", "Arrow Up-Right", "science", sign("Arrow pointing up and to the right.", "156")],
  [C.ArrowDownRight, "↘", "Arrow Down-Right", "science", sign("Arrow pointing down and to the right.", "346")],
  [C.ArrowDownLeft, "↙", "Arrow Down-Left", "science", sign("Arrow pointing down and to the left.", "246")],
  [C.ArrowUpLeft, "↖", "Arrow Up-Left", "science", sign("Arrow pointing up and to the left.", "135")],
  [C.Approx, "≈", "Approximately Equal", "science", sign("Approximately equal sign.", "25")],
  [C.NotEqual, "≠", "Not Equal", "science", sign("Not-equal sign: the equals sign negated.", NOT_EQUAL)],
  [C.LessOrEqual, "≤", "Less or Equal", "science", sign("Less-than-or-equal sign.", LESS_OR_EQUAL)],
  [C.GreaterOrEqual, "≥", "Greater or Equal", "science", sign("Greater-than-or-equal sign.", GREATER_OR_EQUAL)],
  [C.Perpendicular, "⊥", "Perpendicular", "science", sign("Perpendicular sign.", "3")],
  [C.Parallel, "∥", "Parallel", "science", sign("Parallel sign.", "123")],
  [C.Degree, "°", "Degree", "science", sign("Degree sign (angles, temperature).", "245")],
  [C.Arcminute, "′", "Arcminute", "science", sign("Arcminute (angular unit, 1/60°).", "5")],
  [C.Arcsecond, "″", "Arcsecond", "science", sign("Arcsecond (angular unit, 1/3600°).", "56")],
  [C.PlusMinus, "±", "Plus-Minus", "science", sign("Plus-minus sign.", "235")],
  [C.Infinity, "∞", "Infinity", "science", sign("Infinity sign.", "1345")],
  [C.PartialDeriv, "∂", "Partial Derivative", "science", sign("Partial derivative sign.", "1456")],
  [C.Integral, "∫", "Integral", "science", sign("Integral sign.", "2346")],
  [C.SquareRoot, "√", "Square Root", "science", sign("Square root sign.", "146")],
  ...chessEntries(),
  [C.LogicAnd, "∧", "Conjunction", "logic", sign("Logical conjunction (and).", "26")],
  [C.LogicOr, "∨", "Disjunction", "logic", sign("Logical disjunction (or).", "35")],
  [C.LogicNot, "¬", "Negation", "logic", sign("Logical negation (not).", "256")],
  [C.LogicBiconditional, "↔", "Biconditional", "logic", sign("Biconditional (if and only if).", "2356")],
  [C.LogicEquiv, "≡", "Equivalence", "logic", sign("Logical equivalence.", EQUIVALENT)],
  [C.LogicProvable, "⊢", "Provable", "logic", sign("Provable from (turnstile).", "123456")],
  [C.LogicModels, "⊨", "Models", "logic", sign("Semantic consequence (models).", "12346")],
  [C.LogicBox, "□", "Necessity", "logic", sign("Modal necessity (box).", "1235")],
  [C.LogicDiamond, "◇", "Possibility", "logic", sign("Modal possibility (diamond).", "246")],
  [C.LogicTop, "⊤", "Tautology", "logic", sign("Tautology (top, always true).", "134")],
  [C.LogicBottom, "⊥", "Contradiction", "logic", sign("Contradiction (bottom, always false).", "126")],
  [C.LogicForAll, "∀", "For All", "logic", sign("Universal quantifier (for all).", "1236")],
  [C.LogicExists, "∃", "There Exists", "logic", sign("Existential quantifier (there exists).", "134")],
  [C.LogicElement, "∈", "Element Of", "logic", sign("Is an element of a set.", "15")],
  [C.LogicSubset, "⊂", "Subset", "logic", sign("Is a subset of.", "12346")],
  [C.LogicIntersect, "∩", "Intersection", "logic", sign("Intersection of sets.", "256")],
  [C.LogicUnion, "∪", "Union", "logic", sign("Union of sets.", "356")],
  [C.LogicEmpty, "∅", "Empty Set", "logic", sign("The empty set.", "1356")],
  [C.AstroSun, "☉", "Sun", "astronomy", sign("The Sun.", "1")],
  [C.AstroMoon, "☽", "Moon", "astronomy", sign("The Moon.", "2")],
  [C.AstroMars, "♂", "Mars", "astronomy", sign("The planet Mars.", "1235")],
  [C.AstroVenus, "♀", "Venus", "astronomy", sign("The planet Venus.", "12456")],
  [C.AstroJupiter, "♃", "Jupiter", "astronomy", sign("The planet Jupiter.", "245")],
  [C.AstroSaturn, "♄", "Saturn", "astronomy", sign("The planet Saturn.", "234")],
  [C.AstroUranus, "♅", "Uranus", "astronomy", sign("The planet Uranus.", "136")],
  [C.AstroNeptune, "♆", "Neptune", "astronomy", sign("The planet Neptune.", "1456")],
  [C.AstroStarFilled, "★", "Star (filled)", "astronomy", sign("A star (filled symbol).", "35")],
  [C.AstroStarEmpty, "☆", "Star (empty)", "astronomy", sign("A star (empty symbol).", "3")],
  [C.Hbar, "ℏ", "Reduced Planck", "physics", sign("Reduced Planck constant (h-bar).", "236")],
  [C.Proportional, "∝", "Proportional To", "physics", sign("Proportional-to sign.", "2346")],
  [C.OhmSign, "Ω", "Ohm", "electronics", sign("Ohm — unit of electrical resistance.", "2456")],
  [C.GraphNodeFull, "●", "Node (filled)", "graphs", sign("Filled round node of a graph.", "13456")],
  [C.GraphNodeEmpty, "○", "Node (empty)", "graphs", sign("Empty round node of a graph.", "1356")],
  [C.GraphNodeSquareFull, "■", "Square (filled)", "graphs", sign("Filled square node of a graph.", "1246")],
  [C.GraphNodeSquareEmpty, "□", "Square (empty)", "graphs", sign("Empty square node of a graph.", "1235")],
  [C.GraphNodeTriUp, "▲", "Triangle Up", "graphs", sign("Filled triangular node pointing up.", "146")],
  [C.GraphNodeTriUpEmpty, "△", "Triangle Up (empty)", "graphs", sign("Empty triangular node pointing up.", "1456")],
  [C.GraphNodeDiamond, "◆", "Diamond (filled)", "graphs", sign("Filled diamond node of a graph.", "12346")],
  [C.GraphNodeDiamondEmpty, "◇", "Diamond (empty)", "graphs", sign("Empty diamond node of a graph.", "246")],
  [C.GraphLineHoriz, "─", "Line Horizontal", "graphs", sign("Horizontal line of a graph.", "36")],
  [C.GraphLineVert, "│", "Line Vertical", "graphs", sign("Vertical line of a graph.", "123")],
  [C.GraphLineCross, "┼", "Line Cross", "graphs", sign("Crossing of two lines.", "1234")],
  [C.GraphLineTopT, "┬", "Line T (top)", "graphs", sign("T junction opening downwards.", "134")],
  [C.GraphLineRightT, "┤", "Line T (right)", "graphs", sign("T junction opening to the left.", "234")],
  [C.GraphLineLeftT, "├", "Line T (left)", "graphs", sign("T junction opening to the right.", "123")],
  [C.GraphLineBottomT, "┴", "Line T (bottom)", "graphs", sign("T junction opening upwards.", "145")],
  ...musicEntries(),
  [C.CrossLatin, "✝", "Latin Cross", "religious", sign("Latin cross.", "13")],
  [C.CrossOrnate, "✞", "Ornate Cross", "religious", sign("Ornate cross.", "123")],
  [C.CrossSquare, "✟", "Square Cross", "religious", sign("Square cross.", "1234")],
  [C.CrossMaltese, "✠", "Maltese Cross", "religious", sign("Maltese cross.", "13")],
  [C.CrossOrthodox, "☦", "Orthodox Cross", "religious", sign("Orthodox cross.", "1235")],
  [C.Dagger, "†", "Dagger", "religious", sign("Dagger (also marks a date of death).", "13")],
  [C.DoubleDagger, "‡", "Double Dagger", "religious", sign("Double dagger.", "123")],
  [C.StarOfDavid, "✡", "Star of David", "religious", sign("Star of David.", "135")],
  [C.Crescent, "☪", "Crescent", "religious", sign("Star and crescent.", "146")],
  [C.YinYang, "☯", "Yin Yang", "religious", sign("Yin and yang.", "2456")],
  [C.Om, "ॐ", "Om", "religious", sign("Om / Aum sacred symbol.")],
  [C.StatMean, "x̄", "Arithmetic Mean", "science", sign("Mean indicator (x-bar).", { plus: ["5", "1346"] })],
  [C.StatSummation, "∑", "Summation", "science", sign("Summation sign (capital sigma).", "234")],
  [C.TimeColon, "∶", "Time Separator", "calendar", sign("Separates hours from minutes.", "25")],
  [C.MathFloorOpen, "⌊", "Floor Open", "math", sign("Opens a floor expression.", "3")],
  [C.MathFloorClose, "⌋", "Floor Close", "math", sign("Closes a floor expression.", "23")],
  [C.MathCeilOpen, "⌈", "Ceil Open", "math", sign("Opens a ceiling expression.", "4")],
  [C.MathCeilClose, "⌉", "Ceil Close", "math", sign("Closes a ceiling expression.", "45")],
  [C.MathComposition, "∘", "Composition", "math", sign("Composition of functions.", "256")],
  [C.MathAleph, "ℵ", "Aleph", "math", sign("Aleph, the cardinality of infinite sets.", "1")],
  [C.PhoneticStress, "ˈ", "Primary Stress", "phonetics", sign("Primary stress mark.", "12456")],
  [C.PhoneticSecStress, "ˌ", "Secondary Stress", "phonetics", sign("Secondary stress mark.", "456")],
  [C.PhoneticLong, "ː", "Long Vowel", "phonetics", sign("Length mark after a long vowel.", "56")],
  [C.ChemTripleBond, "≡", "Triple Bond", "chemistry", sign("Triple bond between atoms.", "123456")],
  [C.ChemBranchOpen, "(", "Branch Open", "chemistry", sign("Opens a side branch of a structural formula.", "12346")],
  [C.ChemBranchClose, ")", "Branch Close", "chemistry", sign("Closes a side branch of a structural formula.", "13456")],
  [C.ChemCycle, "▪", "Ring / Cycle", "chemistry", sign("Ring (cycle) in a structural formula.", "1245")],
  [C.ChemBenzene, "⌬", "Benzene Ring", "chemistry", sign("Benzene ring.", "123456")],
  [C.ChemElectron, "●", "Valence Electron", "chemistry", sign("Valence electron.", "5")],
  [C.ChemElectronPair, "◘", "Electron Pair", "chemistry", sign("Electron pair.", "56")],
  [C.ChemElectronUp, "↑", "Electron Up-Spin", "chemistry", sign("Electron with up spin in an orbital.", "1456")],
  [C.ChemElectronDown, "↓", "Electron Down-Spin", "chemistry", sign("Electron with down spin in an orbital.", "3456")],
  [C.ChemOrbitalLeft, "├", "Orbital Left", "chemistry", sign("Left side of an orbital box.", "12346")],
  [C.ChemOrbitalRight, "┤", "Orbital Right", "chemistry", sign("Right side of an orbital box.", "13456")],
];

const memberNames = new Map<string, string>(Object.entries(ControlCode).map(([member, id]) => [id, member]));

/** The UpperCamelCase member name of a control id, as used in its message ids. */
function controlMemberName(id: ControlCode): string {
  const member = memberNames.get(id);
  if (member === undefined) throw new Error(`Unknown control: ${id}`);
  return member;
}

/** Every control, by id, in enumeration order. */
export const controlCatalogue: Readonly<Record<ControlCode, ControlDefinition>> = Object.freeze(
  Object.fromEntries(
    entries.map(([id, abbr, label, category, description]) => {
      const member = controlMemberName(id);
      const definition: ControlDefinition = Object.freeze({
        abbr,
        label: defineMessage(`control.${member}.label`, label),
        description: defineMessage(`control.${member}.description`, describeDots(description.sentence, description.dots)),
        category,
      });
      return [id, definition];
    }),
  ) as Record<ControlCode, ControlDefinition>,
);

// A translated description holds the sentence only; its dots are added here,
// from the same data as the English ones.
registerCatalogueSupplement({
  id: "control-dots",
  entries(locale: Locale, table: Readonly<Catalogue>): Catalogue {
    const out: Catalogue = {};
    for (const [id, , , , { dots }] of entries) {
      const messageId = `control.${controlMemberName(id)}.description`;
      const sentence = table[messageId];
      if (dots !== undefined && sentence !== undefined) out[messageId] = describeDots(sentence, dots, locale);
    }
    return out;
  },
});

/** The control ids in enumeration order (the symbol palette's order). */
export const CONTROL_CODES: readonly ControlCode[] = Object.freeze(Object.values(ControlCode));

export function isControlCode(id: string): id is ControlCode {
  return memberNames.has(id);
}

/** The definition of a control id, or undefined for an id from elsewhere. */
export function controlDefinition(id: string): ControlDefinition | undefined {
  return isControlCode(id) ? controlCatalogue[id] : undefined;
}
