import { createNotationModule, dotsMap, greekCapital, greekSmall, type NotationModule } from "./notation";
import type { RowModuleRegistry } from "./registry";
import { EQUIVALENT, GREATER_OR_EQUAL, LESS_OR_EQUAL, NOT_EQUAL } from "./signs";

const computerSymbols: [string, string][] = [
  ["@", "346"], ["`", "4"], ["\\", "12456"], ["~", "45"], ["^", "2346"], ["_", "456"],
  ["{", "246"], ["}", "135"],
  // The square brackets are eight-dot cells.
  ["[", "2467"], ["]", "12458"],
  ["<", "126"], [">", "345"], ["|", "1256"],
];

export const ComputerModule = createNotationModule({
  type: "computer",
  displayName: "Computer",
  ribbonTab: "special",
  symbols: dotsMap(computerSymbols),
});

export const ProgrammingModule = createNotationModule({
  type: "programming",
  displayName: "Programming",
  ribbonTab: "special",
  symbols: dotsMap([...computerSymbols, ["!", "2346"], ["?", "26"], [";", "23"]]),
  controls: dotsMap([["code-open", "2467"], ["code-close", "12458"]]),
});

export const PhysicsModule = createNotationModule({
  type: "physics",
  displayName: "Physics",
  ribbonTab: "special",
  symbols: dotsMap([
    ["×", "346"], ["\u2212", "36"],
    ...greekSmall({
      α: "1", β: "12", γ: "1245", δ: "145", ε: "15", λ: "123", μ: "134", ν: "1345", ρ: "1235",
      σ: "234", τ: "2345", φ: "124", ω: "2456", η: "345", θ: "125", κ: "13", ξ: "1346",
      π: "1234", χ: "14", ψ: "12346",
    }),
    ...greekCapital({
      Δ: "145", Λ: "123", Σ: "234", Φ: "124", Ψ: "12346", Ω: "2456", Γ: "1245", Θ: "125", Π: "1234",
    }),
  ]),
  controls: dotsMap([
    ["hbar", "236"], ["proportional", "2346"], ["approx", "25"], ["perp", "3"], ["parallel", "123"],
    ["arr-right", "25"], ["arr-left", "256"], ["arr-up", "136"], ["arr-down", "146"],
    ["degree", "245"], ["infinity", "1345"], ["partial", "1456"], ["integral", "2346"],
    ["sqrt", "146"], ["neq", NOT_EQUAL], ["leq", LESS_OR_EQUAL], ["geq", GREATER_OR_EQUAL], ["plusminus", "235"],
  ]),
});

export const LogicModule = createNotationModule({
  type: "logic",
  displayName: "Logic",
  ribbonTab: "special",
  controls: dotsMap([
    ["arr-right", "25"], ["logic-bicond", "2356"], ["logic-provable", "123456"],
    ["logic-models", "12346"], ["logic-box", "1235"], ["logic-diamond", "246"],
    ["logic-top", "134"], ["logic-bottom", "126"], ["logic-and", "26"], ["logic-or", "35"],
    ["logic-not", "256"], ["logic-forall", "1236"], ["logic-exists", "134"],
    ["logic-equiv", EQUIVALENT], ["logic-elem", "15"], ["logic-subset", "12346"],
    ["logic-intersect", "256"], ["logic-union", "356"], ["logic-empty", "1356"],
    ["neq", NOT_EQUAL],
  ]),
});

const chessPieceCells: [string, string][] = [
  ["king", "13"], ["queen", "12345"], ["rook", "1235"], ["bishop", "12"], ["knight", "1345"], ["pawn", "1234"],
];

// White and black pieces share their cells.
export const ChessModule = createNotationModule({
  type: "chess",
  displayName: "Chess",
  ribbonTab: "special",
  controls: dotsMap([
    ...chessPieceCells.flatMap(([piece, dots]): [string, string][] => [
      [`chess-${piece}-w`, dots],
      [`chess-${piece}-b`, dots],
    ]),
    ["chess-capture", "346"], ["chess-check", "235"], ["chess-checkmate", "3456"], ["chess-dash", "36"],
  ]),
});

const AstronomyModule = createNotationModule({
  type: "astronomy",
  displayName: "Astronomy",
  ribbonTab: "special",
  symbols: dotsMap([...greekSmall({ α: "1", δ: "145", φ: "124", λ: "123" }), ...greekCapital({ Δ: "145" })]),
  controls: dotsMap([
    ["astro-sun", "1"], ["astro-moon", "2"], ["astro-mars", "1235"], ["astro-venus", "12456"],
    ["astro-jupiter", "245"], ["astro-saturn", "234"], ["astro-uranus", "136"],
    ["astro-neptune", "1456"], ["astro-star", "35"], ["astro-star-empty", "3"],
    ["degree", "245"], ["arcmin", "5"], ["arcsec", "56"], ["infinity", "1345"], ["approx", "25"],
  ]),
});

export const ElectronicsModule = createNotationModule({
  type: "electronics",
  displayName: "Electronics",
  ribbonTab: "special",
  symbols: dotsMap([
    ["~", "45"], ["\u2212", "36"], ["×", "346"], ["÷", "256"],
    ...greekSmall({ μ: "134", ε: "15", ρ: "1235", σ: "234", ω: "2456", φ: "124", η: "345", τ: "2345" }),
  ]),
  controls: dotsMap([
    ["ohm", "2456"], ["perp", "3"], ["arr-right", "25"], ["arr-left", "256"], ["parallel", "123"],
    ["approx", "25"], ["degree", "245"], ["plusminus", "235"], ["infinity", "1345"],
    ["leq", LESS_OR_EQUAL], ["geq", GREATER_OR_EQUAL],
  ]),
});

const GraphsModule = createNotationModule({
  type: "graphs",
  displayName: "Graphs",
  ribbonTab: "special",
  controls: dotsMap([
    ["arr-right", "25"], ["arr-left", "256"], ["arr-up", "136"], ["arr-down", "146"],
    ["arr-upright", "156"], ["arr-downright", "346"], ["arr-downleft", "246"], ["arr-upleft", "135"],
    ["graph-node-full", "13456"], ["graph-node-empty", "1356"],
    ["graph-node-sq-full", "1246"], ["graph-node-sq-empty", "1235"],
    ["graph-node-tri-up", "146"], ["graph-node-tri-up-e", "1456"],
    ["graph-node-diamond", "12346"], ["graph-node-diamond-e", "246"],
    ["graph-line-horiz", "36"], ["graph-line-vert", "123"], ["graph-line-cross", "1234"],
    ["graph-line-top-t", "134"], ["graph-line-right-t", "234"], ["graph-line-left-t", "123"],
    ["graph-line-bottom-t", "145"],
  ]),
});

export const StatisticsModule = createNotationModule({
  type: "statistics",
  displayName: "Statistics",
  ribbonTab: "special",
  symbols: dotsMap([
    ...greekSmall({ σ: "234", μ: "134", χ: "14", ρ: "1235", φ: "124", λ: "123", α: "1", β: "12" }),
    ...greekCapital({ Σ: "234", Χ: "14", Φ: "124" }),
  ]),
  controls: dotsMap([
    ["stat-mean", "5 1346"], ["stat-sum", "234"], ["approx", "25"], ["leq", LESS_OR_EQUAL], ["geq", GREATER_OR_EQUAL],
    ["neq", NOT_EQUAL], ["logic-elem", "15"], ["logic-intersect", "256"], ["logic-union", "356"],
    ["logic-empty", "1356"], ["sqrt", "146"], ["infinity", "1345"],
  ]),
});

const GeographicModule = createNotationModule({
  type: "geographic",
  displayName: "Geographic",
  ribbonTab: "special",
  symbols: dotsMap([...greekSmall({ φ: "124", λ: "123", θ: "125" }), ...greekCapital({ Δ: "145" })]),
  controls: dotsMap([
    ["degree", "245"], ["arcmin", "5"], ["arcsec", "56"], ["arr-right", "25"], ["arr-left", "256"],
    ["arr-up", "136"], ["arr-down", "146"], ["approx", "25"], ["plusminus", "235"],
  ]),
});

export const ReligiousModule = createNotationModule({
  type: "religious",
  displayName: "Religious",
  ribbonTab: "special",
  controls: dotsMap([
    ["rel-cross-latin", "13"], ["rel-cross-ornate", "123"], ["rel-cross-square", "1234"],
    ["rel-cross-maltese", "13"], ["rel-cross-orthodox", "1235"], ["rel-dagger", "13"],
    ["rel-double-dagger", "123"], ["rel-star-david", "135"], ["rel-crescent", "146"],
    ["rel-yin-yang", "2456"],
    // Mapped, but writes nothing.
    ["rel-om", ""],
  ]),
});

export const CalendarModule = createNotationModule({
  type: "calendar",
  displayName: "Calendar",
  ribbonTab: "special",
  symbols: dotsMap([["/", "34"], ["·", "3"], ["\u2013", "36"]]),
  controls: dotsMap([["cal-time-colon", "25"]]),
});

/** The twelve special notations, in registration order. */
export const SPECIAL_NOTATION_MODULES: readonly NotationModule[] = Object.freeze([
  ComputerModule,
  ProgrammingModule,
  PhysicsModule,
  LogicModule,
  ChessModule,
  AstronomyModule,
  ElectronicsModule,
  GraphsModule,
  StatisticsModule,
  GeographicModule,
  ReligiousModule,
  CalendarModule,
]);

export function registerNotationModules(registry: RowModuleRegistry): void {
  for (const module of SPECIAL_NOTATION_MODULES) registry.register(module);
}
