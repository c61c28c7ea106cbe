// The token editor keeps a plain-text mirror of its tokens in a text area:
// each control is one EM SPACE there. Edits of the text area are mapped back
// onto the token list so that tokens outside the changed span keep their identity.
import type { Token } from "../book";
import { controlDefinition } from "../braille";
import { formatDescriptor } from "../i18n";

export const CONTROL_PLACEHOLDER = "\u2003";

function tokenLength(t: Token): number {
  return t.type === "char" ? t.character.length : 1;
}

export function mirrorText(tokens: readonly Token[]): string {
  let out = "";
  for (const t of tokens) out += t.type === "char" ? t.character : CONTROL_PLACEHOLDER;
  return out;
}

/** UTF-16 offset at which token `index` starts. */
export function tokenOffset(tokens: readonly Token[], index: number): number {
  let offset = 0;
  const end = Math.min(index, tokens.length);
  for (let i = 0; i < end; i++) offset += tokenLength(tokens[i]!);
  return offset;
}

/** Index of the token that starts at or contains `offset`; the token count at or past the end. */
export function tokenIndexAt(tokens: readonly Token[], offset: number): number {
  let end = 0;
  for (let i = 0; i < tokens.length; i++) {
    end += tokenLength(tokens[i]!);
    if (end > offset) return i;
  }
  return tokens.length;
}

export interface MirrorEdit {
  tokens: Token[];
  mirror: string;
}

/**
 * Maps the text area's new text `next` onto the tokens whose mirror is `prev`.
 * Returns null when nothing changed.
 */
export function applyMirrorEdit(tokens: readonly Token[], prev: string, next: string): MirrorEdit | null {
  if (prev === next) return null;
  const minLen = Math.min(prev.length, next.length);
  let p = 0;
  while (p < minLen && prev.charCodeAt(p) === next.charCodeAt(p)) p++;
  let s = 0;
  const maxS = minLen - p;
  while (s < maxS && prev.charCodeAt(prev.length - 1 - s) === next.charCodeAt(next.length - 1 - s)) s++;

  const a = tokenIndexAt(tokens, p);
  const c = tokenOffset(tokens, a);
  const d = prev.length - s;
  let h = tokenIndexAt(tokens, d);
  if (h < tokens.length && tokenOffset(tokens, h) < d) h++;
  const tail = prev.length - tokenOffset(tokens, h);
  const replacement = next.slice(c, next.length - tail);

  const middle: Token[] = [];
  for (const ch of replacement) {
    // Half of a surrogate pair left behind is no character; drop it.
    const code = ch.charCodeAt(0);
    if (ch.length === 1 && code >= 0xd800 && code <= 0xdfff) continue;
    middle.push({ type: "char", character: ch === CONTROL_PLACEHOLDER ? " " : ch });
  }
  const out = tokens.slice(0, a).concat(middle, tokens.slice(h));
  return { tokens: out, mirror: mirrorText(out) };
}

/** Replaces tokens [i, j) by one control. */
export function insertControlAt(tokens: readonly Token[], i: number, j: number, control: string): Token[] {
  return [...tokens.slice(0, i), { type: "control", control }, ...tokens.slice(j)];
}

/** Clipboard text of pasted input: no placeholders, line breaks as LF. */
export function normalisePastedText(text: string): string {
  return text.replace(/\u2003/g, " ").replace(/\r\n?/g, "\n");
}

/** Label of a control for display; an unknown id shows as itself. */
function controlLabel(control: string): string {
  const def = controlDefinition(control);
  return def ? formatDescriptor(def.label) : control;
}

/** Characters as they are, controls as their label in square brackets. */
export function tokensToClipboardText(tokens: readonly Token[]): string {
  let out = "";
  for (const t of tokens) out += t.type === "char" ? t.character : `[${controlLabel(t.control)}]`;
  return out;
}
