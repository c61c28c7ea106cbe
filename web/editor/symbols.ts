// The symbol palette's index, its search and the recent list.
import type { Token } from "../book";
import { CONTROL_CODES, controlCatalogue } from "../braille";
import { defineMessage, formatDescriptor, formatMessage, localeSetting, type MessageDescriptor } from "../i18n";

export interface PaletteEntry {
  id: string;
  label: string;
  title: string;
  keywords: string;
  token: Token;
  isControl: boolean;
}

export const RECENT_KEY = "braille-symbol-recent-v2";
const RECENT_MAX = 12;
const MAX_SHOWN = 200;

const TYPOGRAPHY: [string, MessageDescriptor][] = [
  ["„", defineMessage("sym.czech-opening-quote", "Czech opening quote")],
  ["“", defineMessage("sym.czech-closing-quote", "Czech closing quote")],
  ["‚", defineMessage("sym.single-opening-quote", "Single opening quote")],
  ["‘", defineMessage("sym.single-closing-quote", "Single closing quote")],
  ["–", defineMessage("sym.en-dash", "En dash")],
  ["—", defineMessage("sym.em-dash", "Em dash")],
  ["…", defineMessage("sym.ellipsis", "Ellipsis")],
  ["§", defineMessage("sym.section-sign", "Section sign")],
  ["€", defineMessage("sym.euro", "Euro")],
  ["©", defineMessage("sym.copyright", "Copyright")],
  [" ", defineMessage("sym.non-breaking-space", "Non-breaking space")],
];

const MATH: [string, MessageDescriptor][] = [
  ["√", defineMessage("sym.square-root", "Square root")],
  ["∞", defineMessage("sym.infinity", "Infinity")],
  ["∫", defineMessage("sym.integral", "Integral")],
  ["∂", defineMessage("sym.partial-derivative", "Partial derivative")],
  ["−", defineMessage("sym.minus", "Minus")],
  ["×", defineMessage("sym.multiplication", "Multiplication")],
  ["÷", defineMessage("sym.division", "Division")],
  ["·", defineMessage("sym.scalar-product", "Scalar product")],
  ["±", defineMessage("sym.plus-minus", "Plus-minus")],
  ["≠", defineMessage("sym.not-equal", "Not equal")],
  ["≤", defineMessage("sym.less-or-equal", "Less or equal")],
  ["≥", defineMessage("sym.greater-or-equal", "Greater or equal")],
  ["≡", defineMessage("sym.equivalent", "Equivalent")],
  ["≈", defineMessage("sym.approximately", "Approximately")],
  ["‹", defineMessage("sym.angle-bracket-left", "Angle bracket left")],
  ["›", defineMessage("sym.angle-bracket-right", "Angle bracket right")],
  ["∼", defineMessage("sym.similar", "Similar")],
  ["°", defineMessage("sym.degree", "Degree")],
  ["‰", defineMessage("sym.per-mille", "Per mille")],
  ["²", defineMessage("sym.superscript-two", "Superscript two")],
  ["³", defineMessage("sym.superscript-three", "Superscript three")],
  ["½", defineMessage("sym.one-half", "One half")],
  ["¼", defineMessage("sym.one-quarter", "One quarter")],
  ["¾", defineMessage("sym.three-quarters", "Three quarters")],
];

const GREEK: [string, string][] = [
  ["α", "alpha"], ["β", "beta"], ["γ", "gamma"], ["δ", "delta"], ["ε", "epsilon"], ["ζ", "zeta"], ["η", "eta"], ["θ", "theta"],
  ["ι", "iota"], ["κ", "kappa"], ["λ", "lambda"], ["μ", "mu"], ["ν", "nu"], ["ξ", "xi"], ["ο", "omicron"], ["π", "pi"],
  ["ρ", "rho"], ["σ", "sigma"], ["τ", "tau"], ["υ", "upsilon"], ["φ", "phi"], ["χ", "chi"], ["ψ", "psi"], ["ω", "omega"],
];

const PROGRAMMING = "@ # $ % ^ & * ( ) _ + = { } [ ] | < > \\ ~ \u0060".split(" ");

const char = (character: string): Token => ({ type: "char", character });

function buildIndex(): PaletteEntry[] {
  const out: PaletteEntry[] = [];
  const listed = (list: [string, MessageDescriptor][], suffix: string) => {
    for (const [ch, title] of list) {
      out.push({
        id: title.id,
        label: ch === " " ? "⍽" : ch,
        title: formatDescriptor(title),
        keywords: `${title.defaultMessage} ${suffix}`,
        token: char(ch),
        isControl: false,
      });
    }
  };
  listed(TYPOGRAPHY, "typography text czech");
  listed(MATH, "math operator");
  for (const [ch, name] of GREEK) {
    out.push({ id: `greek.${name}`, label: ch, title: name, keywords: `${name} greek letter lowercase`, token: char(ch), isControl: false });
  }
  for (const [ch, name] of GREEK) {
    const upper = ch.toUpperCase();
    out.push({
      id: `greek.capital-${name}`,
      label: upper,
      title: formatMessage("sym.capital-greek", "Capital {name}", { name }),
      keywords: `Capital ${name} greek letter uppercase capital`,
      token: char(upper),
      isControl: false,
    });
  }
  for (const ch of PROGRAMMING) {
    out.push({
      id: `computer.${ch}`,
      label: ch,
      title: formatMessage("sym.computer-symbol", "Symbol {char}", { char: ch }),
      keywords: `Symbol ${ch} computer programming`,
      token: char(ch),
      isControl: false,
    });
  }
  for (const code of CONTROL_CODES) {
    const def = controlCatalogue[code];
    out.push({
      id: def.label.id,
      label: def.abbr,
      title: formatDescriptor(def.label),
      keywords: `${def.label.defaultMessage} ${def.category} ${formatDescriptor(def.description)} ${def.description.defaultMessage}`,
      token: { type: "control", control: code },
      isControl: true,
    });
  }
  return out;
}

let cached: { locale: string; entries: PaletteEntry[]; haystacks: string[] } | null = null;

/** The index for the language in force, built on first use and rebuilt when the language changes. */
export function symbolIndex(): PaletteEntry[] {
  return indexState().entries;
}

function indexState() {
  const locale = localeSetting.locale.peek();
  if (!cached || cached.locale !== locale) {
    const entries = buildIndex();
    cached = { locale, entries, haystacks: entries.map((e) => `${e.label} ${e.title} ${e.keywords}`.toLowerCase()) };
  }
  return cached;
}

export function searchSymbols(query: string): PaletteEntry[] {
  const { entries, haystacks } = indexState();
  const words = query.toLowerCase().split(/\s+/).filter((w) => w !== "");
  if (words.length === 0) return entries;
  return entries.filter((_, i) => words.every((w) => haystacks[i]!.includes(w)));
}

/** What the palette lists: search results, or recent entries first for a blank query; at most 200. */
export function paletteList(query: string, recent: readonly string[]): PaletteEntry[] {
  if (query.trim() !== "") return searchSymbols(query).slice(0, MAX_SHOWN);
  const entries = symbolIndex();
  const byId = new Map(entries.map((e) => [e.id, e]));
  const first: PaletteEntry[] = [];
  for (const id of recent) {
    const e = byId.get(id);
    if (e && !first.includes(e)) first.push(e);
  }
  const taken = new Set(first);
  return [...first, ...entries.filter((e) => !taken.has(e))].slice(0, MAX_SHOWN);
}

export function readRecent(): string[] {
  try {
    const raw = globalThis.localStorage?.getItem(RECENT_KEY);
    if (!raw) return [];
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) && parsed.every((x) => typeof x === "string") ? parsed : [];
  } catch {
    return [];
  }
}

export function pushRecent(recent: readonly string[], id: string): string[] {
  return [id, ...recent.filter((x) => x !== id)].slice(0, RECENT_MAX);
}

export function storeRecent(ids: readonly string[]): void {
  try {
    globalThis.localStorage?.setItem(RECENT_KEY, JSON.stringify(ids));
  } catch {
    // not remembered this time
  }
}

const collator = typeof Intl !== "undefined" ? new Intl.Collator(undefined, { numeric: true, sensitivity: "base" }) : null;

/** Locale order with numbers compared by value, ignoring case and accents. */
export function compareNatural(a: string, b: string): number {
  return collator ? collator.compare(a, b) : a < b ? -1 : a > b ? 1 : 0;
}
