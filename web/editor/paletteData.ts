// The notation palettes as data: which button offers which character, text or control.
import type { Token } from "../book";
import { defineMessage, formatDescriptor, type MessageDescriptor, type MessageValues } from "../i18n";

type PaletteInsert =
  | { kind: "char"; value: string }
  | { kind: "text"; value: string }
  | { kind: "control"; value: string }
  | { kind: "palette"; value: string };

export interface PaletteButton {
  glyph: string;
  /** A message, or a bare text shown as it is. */
  title: MessageDescriptor | string;
  titleValues?: MessageValues;
  insert: PaletteInsert;
}

export interface PaletteGroup {
  caption: MessageDescriptor;
  buttons: PaletteButton[];
}

function defaultTitle(name: string): string {
  const spaced = name.replace(/-/g, " ");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

const title = (name: string, def?: string) => defineMessage(`sym.${name}`, def ?? defaultTitle(name));

/** Inserts its own glyph as a character. */
const c = (glyph: string, name: string, def?: string): PaletteButton => ({ glyph, title: title(name, def), insert: { kind: "char", value: glyph } });
/** Inserts a control. */
const k = (glyph: string, name: string, control: string, def?: string): PaletteButton => ({
  glyph,
  title: title(name, def),
  insert: { kind: "control", value: control },
});
/** Inserts a text (its glyph unless given). */
const t = (glyph: string, name: string, text = glyph, def?: string): PaletteButton => ({
  glyph,
  title: title(name, def),
  insert: { kind: "text", value: text },
});
/** Each character titled with itself. */
const self = (chars: string): PaletteButton[] =>
  chars.split(" ").filter((x) => x !== "").map((ch) => ({ glyph: ch, title: ch, insert: { kind: "char", value: ch } }));
const selfTexts = (texts: string[]): PaletteButton[] => texts.map((x) => ({ glyph: x, title: x, insert: { kind: "text", value: x } }));
const group = (id: string, caption: string, buttons: PaletteButton[]): PaletteGroup => ({
  caption: defineMessage(`symgroup.${id}`, caption),
  buttons,
});

const GRAVE = "\u0060";

export const MATH_PALETTE: PaletteGroup[] = [
  group("fraction", "Fraction", [k("f(", "fraction-open", "frac-open"), k("f)", "fraction-close", "frac-close")]),
  group("operators", "Operators", [
    c("√", "square-root"), c("∞", "infinity"), c("∫", "integral"), c("∂", "partial-deriv", "Partial deriv."),
    c("−", "minus"), c("×", "multiplication"), c("÷", "division"), c("·", "scalar-product"),
  ]),
  group("relations", "Relations", [
    c("≠", "not-equal"), c("≤", "less-or-equal"), c("≥", "greater-or-equal"), c("‹", "angle-left"), c("›", "angle-right"), c("≡", "equivalent"),
  ]),
  group("logic", "Logic", [c("∀", "for-all"), c("∃", "exists"), c("∧", "conjunction"), c("∨", "disjunction"), c("¬", "negation")]),
  group("sets", "Sets", [
    c("∈", "element-of"), c("∉", "not-element-of"), c("⊂", "subset"), c("⊃", "superset"), c("∩", "intersection"), c("∪", "union"), c("∅", "empty-set"),
  ]),
  group("brackets", "Brackets", [
    k("⌊", "floor-open", "math-floor-open"), k("⌋", "floor-close", "math-floor-close"),
    k("⌈", "ceil-open", "math-ceil-open"), k("⌉", "ceil-close", "math-ceil-close"),
  ]),
  group("more", "More", [c("∼", "similar-tilde", "Similar/tilde"), k("∘", "composition", "math-compose"), k("ℵ", "aleph", "math-aleph")]),
  group("greek", "Greek", [
    { glyph: "αβγ…", title: title("greek-letters-palette", "Greek letters (palette)"), insert: { kind: "palette", value: "greek lowercase" } },
    { glyph: "ΑΒΓ…", title: title("capital-greek-letters-palette", "Capital Greek letters (palette)"), insert: { kind: "palette", value: "greek capital" } },
  ]),
];

export const PHONETICS_PALETTE: PaletteGroup[] = [
  group("vowels", "Vowels", [
    c("ɑ", "open-back-unrounded", "Open back unrounded (ɑ)"), c("ɒ", "open-back-rounded", "Open back rounded (ɒ)"),
    c("æ", "near-open-front", "Near-open front (æ)"), c("ɐ", "near-open-central", "Near-open central (ɐ)"), c("ə", "schwa", "Schwa (ə)"),
    c("ɛ", "open-mid-front-unrounded", "Open-mid front unrounded (ɛ)"), c("œ", "open-mid-front-rounded", "Open-mid front rounded (œ)"),
    c("ɤ", "close-mid-back-unrounded", "Close-mid back unrounded (ɤ)"), c("ø", "close-mid-front-rounded", "Close-mid front rounded (ø)"),
    c("ɪ", "near-close-near-front", "Near-close near-front (ɪ)"), c("ʊ", "near-close-near-back", "Near-close near-back (ʊ)"),
    c("ʌ", "open-mid-back-unrounded", "Open-mid back unrounded (ʌ)"), c("ɔ", "open-mid-back-rounded", "Open-mid back rounded (ɔ)"),
    c("ɯ", "close-back-unrounded", "Close back unrounded (ɯ)"),
  ]),
  group("consonants", "Consonants", [
    c("ð", "voiced-dental-fricative", "Voiced dental fricative (ð)"), c("ŋ", "velar-nasal", "Velar nasal (ŋ)"),
    c("ɸ", "voiceless-bilabial-fricative", "Voiceless bilabial fricative (ɸ)"), c("ʀ", "uvular-trill", "Uvular trill (ʀ)"),
    c("ç", "voiceless-palatal-fricative-c", "Voiceless palatal fricative (ç)"), c("ʃ", "voiceless-postalveolar", "Voiceless postalveolar (ʃ)"),
    c("ʒ", "voiced-postalveolar", "Voiced postalveolar (ʒ)"), c("ʡ", "glottal-stop", "Glottal stop (ʡ)"),
    c("β", "voiced-bilabial-fricative", "Voiced bilabial fricative (β)"), c("θ", "voiceless-dental-fricative", "Voiceless dental fricative (θ)"),
    c("χ", "voiceless-uvular-fricative", "Voiceless uvular fricative (χ)"),
  ]),
  group("suprasegmentals", "Suprasegmentals", [
    k("ˈ", "primary-stress", "ipa-stress"), k("ˌ", "secondary-stress", "ipa-sec-stress"), k("ː", "long-vowel", "ipa-long"), c("˙", "phonetic-dot"),
  ]),
];

export const CHEMISTRY_PALETTE: PaletteGroup[] = [
  group("elements", "Elements", [
    t("H", "hydrogen"), t("C", "carbon"), t("N", "nitrogen"), t("O", "oxygen"), t("S", "sulfur"), t("P", "phosphorus"), t("F", "fluorine"),
    t("Cl", "chlorine"), t("Br", "bromine"), t("I", "iodine"), t("Na", "sodium"), t("K", "potassium"), t("Ca", "calcium"),
    t("Mg", "magnesium"), t("Fe", "iron"), t("Cu", "copper"), t("Zn", "zinc"),
  ]),
  group(
    "subscripts",
    "Subscripts",
    [..."₁₂₃₄₅₆₇₈₉₀"].map((ch) => ({ glyph: ch, title: defineMessage("sym.subscript", "Subscript {char}"), titleValues: { char: ch }, insert: { kind: "char", value: ch } }) as PaletteButton),
  ),
  group("bonds", "Bonds", [c("−", "single-bond"), c("=", "double-bond"), k("≡", "triple-bond", "chem-triple"), c("→", "reaction-arrow"), c("⇌", "equilibrium")]),
  group("structure", "Structure", [
    k("(", "branch-open", "chem-branch-open"), k(")", "branch-close", "chem-branch-close"),
    k("▪", "ring-cycle", "chem-cycle", "Ring / cycle"), k("⌬", "benzene-ring", "chem-benzene"),
  ]),
  group("electrons", "Electrons", [
    k("●", "valence-electron", "chem-electron"), k("◘", "electron-pair", "chem-epair"), k("↑", "electron-up-spin", "chem-eup", "Electron up-spin"),
    k("↓", "electron-down-spin", "chem-edown", "Electron down-spin"), k("├", "orbital-left", "chem-orb-l"), k("┤", "orbital-right", "chem-orb-r"),
  ]),
];

const arrows4 = [k("→", "arrow-right", "arr-right"), k("←", "arrow-left", "arr-left"), k("↑", "arrow-up", "arr-up"), k("↓", "arrow-down", "arr-down")];

export const SPECIAL_PALETTES: Record<string, PaletteGroup[]> = {
  computer: [group("symbols", "Symbols", self(`@ # $ % ^ & * ( ) _ + = { } [ ] | < > \\ ~ ${GRAVE}`))],
  programming: [
    group("brackets", "Brackets", self("{ } [ ] ( ) < >")),
    group("operators", "Operators", self(`= ! & | ^ ~ % * / \\ _ # @ ${GRAVE} ? ;`)),
    group("code-block", "Code Block", [k("c{", "code-block-open", "code-open", "Code Block Open"), k("c}", "code-block-close", "code-close", "Code Block Close")]),
  ],
  physics: [
    group("symbols", "Symbols", [
      k("ℏ", "reduced-planck-h-bar", "hbar", "Reduced Planck (h-bar)"), k("°", "degree", "degree"), k("∞", "infinity", "infinity"),
      k("∂", "partial-derivative", "partial"), k("∫", "integral", "integral"), k("√", "square-root", "sqrt"), k("≈", "approximately-equal", "approx"),
      k("∝", "proportional-to", "proportional"), k("⊥", "perpendicular", "perp"), k("∥", "parallel", "parallel"), k("≠", "not-equal", "neq"),
      k("≤", "less-or-equal", "leq"), k("≥", "greater-or-equal", "geq"), k("±", "plus-minus", "plusminus", "Plus-minus"),
    ]),
    group("arrows", "Arrows", arrows4),
    group("greek", "Greek", self("α β γ δ ε λ μ ν ρ σ τ φ ω η θ κ ξ π χ ψ Δ Λ Σ Φ Ψ Ω Γ Θ Π")),
  ],
  logic: [
    group("connectives", "Connectives", [
      k("∧", "conjunction", "logic-and"), k("∨", "disjunction", "logic-or"), k("¬", "negation", "logic-not"), k("→", "implication", "arr-right"),
      k("↔", "biconditional", "logic-bicond"), k("≡", "equivalence", "logic-equiv"),
    ]),
    group("quantifiers", "Quantifiers", [k("∀", "for-all", "logic-forall"), k("∃", "there-exists", "logic-exists", "There Exists")]),
    group("proof", "Proof", [k("⊢", "provable", "logic-provable"), k("⊨", "models", "logic-models")]),
    group("modal", "Modal", [k("□", "necessity", "logic-box"), k("◇", "possibility", "logic-diamond")]),
    group("sets", "Sets", [
      k("⊤", "tautology", "logic-top"), k("⊥", "contradiction", "logic-bottom"), k("∈", "element-of", "logic-elem"), k("⊂", "subset", "logic-subset"),
      k("∩", "intersection", "logic-intersect"), k("∪", "union", "logic-union"), k("∅", "empty-set", "logic-empty"), k("≠", "not-equal", "neq"),
    ]),
  ],
  chess: [
    group("white-pieces", "White Pieces", [
      k("♔", "white-king", "chess-king-w", "White King"), k("♕", "white-queen", "chess-queen-w", "White Queen"), k("♖", "white-rook", "chess-rook-w", "White Rook"),
      k("♗", "white-bishop", "chess-bishop-w", "White Bishop"), k("♘", "white-knight", "chess-knight-w", "White Knight"), k("♙", "white-pawn", "chess-pawn-w", "White Pawn"),
    ]),
    group("black-pieces", "Black Pieces", [
      k("♚", "black-king", "chess-king-b", "Black King"), k("♛", "black-queen", "chess-queen-b", "Black Queen"), k("♜", "black-rook", "chess-rook-b", "Black Rook"),
      k("♝", "black-bishop", "chess-bishop-b", "Black Bishop"), k("♞", "black-knight", "chess-knight-b", "Black Knight"), k("♟", "black-pawn", "chess-pawn-b", "Black Pawn"),
    ]),
    group("notation", "Notation", [
      k("×", "capture", "chess-capture"), k("+", "check", "chess-check"), k("#", "checkmate", "chess-checkmate"), k("–", "dash", "chess-dash"),
      t("0-0", "kingside-castle"), t("0-0-0", "queenside-castle"), t("e.p.", "en-passant"),
    ]),
  ],
  astronomy: [
    group("planets", "Planets", [
      k("☉", "sun", "astro-sun"), k("☽", "moon", "astro-moon"), k("♂", "mars", "astro-mars"), k("♀", "venus", "astro-venus"),
      k("♃", "jupiter", "astro-jupiter"), k("♄", "saturn", "astro-saturn"), k("♅", "uranus", "astro-uranus"), k("♆", "neptune", "astro-neptune"),
    ]),
    group("stars", "Stars", [k("★", "star-filled", "astro-star", "Star (filled)"), k("☆", "star-empty", "astro-star-empty", "Star (empty)")]),
    group("notation", "Notation", [
      k("°", "degree", "degree"), k("′", "arcminute", "arcmin"), k("″", "arcsecond", "arcsec"), k("≈", "approximately", "approx"), k("∞", "infinity", "infinity"),
      ...self("α δ φ λ Δ"),
    ]),
  ],
  electronics: [
    group("units", "Units", [k("Ω", "ohm", "ohm"), ...self("F H A V W S")]),
    group("prefixes", "Prefixes", self("T G M k m μ n p f")),
    group("symbols", "Symbols", [
      k("⊥", "perpendicular-ground", "perp", "Perpendicular / Ground"), k("→", "arrow-right", "arr-right"), k("←", "arrow-left", "arr-left"),
      k("∥", "parallel", "parallel"), k("≈", "approximately-equal", "approx"), k("°", "degree", "degree"), k("±", "plus-minus", "plusminus", "Plus-minus"),
      ...self("~ − × ÷"), t("AC", "ac", "AC", "AC"), t("DC", "dc", "DC", "DC"),
    ]),
  ],
  graphs: [
    group("arrows", "Arrows", [
      ...arrows4, k("↗", "arrow-up-right", "arr-upright", "Arrow up-right"), k("↘", "arrow-down-right", "arr-downright", "Arrow down-right"),
      k("↙", "arrow-down-left", "arr-downleft", "Arrow down-left"), k("↖", "arrow-up-left", "arr-upleft", "Arrow up-left"),
    ]),
    group("nodes", "Nodes", [
      k("●", "node-filled", "graph-node-full"), k("○", "node-empty", "graph-node-empty"), k("■", "node-square-filled", "graph-node-sq-full"),
      k("□", "node-square-empty", "graph-node-sq-empty"), k("▲", "node-triangle-up", "graph-node-tri-up"), k("△", "node-triangle-empty", "graph-node-tri-up-e"),
      c("▼", "triangle-down"), c("▽", "triangle-down-outline", "Triangle down (outline)"), k("◆", "node-diamond-filled", "graph-node-diamond"),
      k("◇", "node-diamond-empty", "graph-node-diamond-e"),
    ]),
    group("lines", "Lines", [
      k("─", "line-horizontal", "graph-line-horiz"), k("│", "line-vertical", "graph-line-vert"), k("┼", "line-cross", "graph-line-cross"),
      k("┬", "t-top", "graph-line-top-t"), k("┤", "t-right", "graph-line-right-t"), k("├", "t-left", "graph-line-left-t"), k("┴", "t-bottom", "graph-line-bottom-t"),
      ...self("┐ ┘ ┌ └"),
    ]),
  ],
  statistics: [
    group("parameters", "Parameters", [k("x̄", "sample-mean", "stat-mean"), ...self("σ μ χ ρ φ λ α β Σ Χ Φ")]),
    group("hypotheses", "Hypotheses", [t("H₀", "null-hypothesis"), t("H₁", "alternative-hypothesis"), t("P(", "p-value", "P(", "P-value")]),
    group("relations", "Relations", [
      k("≈", "approximately-equal", "approx"), k("≤", "less-or-equal", "leq"), k("≥", "greater-or-equal", "geq"), k("≠", "not-equal", "neq"),
      k("∈", "element-of", "logic-elem"), k("∩", "intersection", "logic-intersect"), k("∪", "union", "logic-union"), k("∅", "empty-set", "logic-empty"),
      k("√", "square-root", "sqrt"), k("∑", "summation", "stat-sum"), k("∞", "infinity", "infinity"),
    ]),
  ],
  geographic: [
    group("angle", "Angle", [k("°", "degree", "degree"), k("′", "arcminute", "arcmin"), k("″", "arcsecond", "arcsec")]),
    group("cardinal", "Cardinal", self("N S E W")),
    group("symbols", "Symbols", [...self("φ λ θ Δ"), ...arrows4, k("≈", "approximately", "approx"), k("±", "plus-minus", "plusminus", "Plus-minus")]),
  ],
  religious: [
    group("christian", "Christian", [
      k("✝", "latin-cross", "rel-cross-latin"), k("✞", "ornate-cross", "rel-cross-ornate"), k("✟", "square-cross", "rel-cross-square"),
      k("✠", "maltese-cross", "rel-cross-maltese"), k("☦", "orthodox-cross", "rel-cross-orthodox"), k("†", "dagger", "rel-dagger"),
      k("‡", "double-dagger", "rel-double-dagger"),
    ]),
    group("other", "Other", [
      k("✡", "star-of-david", "rel-star-david", "Star of David"), k("☪", "crescent", "rel-crescent"), k("☯", "yin-yang", "rel-yin-yang", "Yin-Yang"),
      k("ॐ", "om", "rel-om"),
    ]),
    group("liturgical", "Liturgical", [t("Amen", "amen"), t("Alleluja", "alleluia", "Alleluia"), t("Kyrie", "kyrie")]),
  ],
  calendar: [
    group("weekdays", "Weekdays", selfTexts(["Po", "Út", "St", "Čt", "Pá", "So", "Ne"])),
    group("months", "Months", selfTexts(["led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"])),
    group("time", "Time", [
      k("∶", "time-separator", "cal-time-colon"),
      { glyph: "/ ", title: title("date-separator"), insert: { kind: "char", value: "/" } },
      t("AM", "am", "AM", "AM"), t("PM", "pm", "PM", "PM"), t("hod.", "hod", "hod.", "hod."), t("min.", "min", "min.", "min."),
    ]),
  ],
};

/** Palettes of the fixed contextual tabs, by tab id. */
export const TAB_PALETTES: Record<string, PaletteGroup[]> = {
  math: MATH_PALETTE,
  fonetics: PHONETICS_PALETTE,
  chemistry: CHEMISTRY_PALETTE,
};

export const MUSIC_LENGTHS = ["1", "2", "4", "8", "16"] as const;
export type MusicLength = (typeof MUSIC_LENGTHS)[number];
export const MUSIC_PITCHES = ["C", "D", "E", "F", "G", "A", "B"] as const;
export const musicNoteControl = (pitch: string, length: MusicLength) => `m-n-${pitch.toLowerCase()}${length}`;
export const musicRestControl = (length: MusicLength) => `m-r-${length}`;

export function buttonTitle(button: PaletteButton): string {
  return typeof button.title === "string" ? button.title : formatDescriptor(button.title, button.titleValues);
}

/** The tokens a button inserts, in order (none for a button that opens the symbol palette). */
export function buttonTokens(button: PaletteButton): Token[] {
  const { insert } = button;
  if (insert.kind === "control") return [{ type: "control", control: insert.value }];
  if (insert.kind === "palette") return [];
  return [...insert.value].map((character) => ({ type: "char", character }));
}
