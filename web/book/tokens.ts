// Row content as tokens, and its stored form: plain text, or "TE1" + JSON.

interface CharToken {
  type: "char";
  character: string;
}
interface ControlToken {
  type: "control";
  /** A control-code id, e.g. "fill-blank". */
  control: string;
}
export type Token = CharToken | ControlToken;

export const TOKEN_DATA_PREFIX = "TE1";
const FILL_BLANK_CONTROL = "fill-blank";
const FILL_BLANK_TEXT = "\u2588";

export function textToTokens(text: string): Token[] {
  const out: Token[] = [];
  for (const character of text) out.push({ type: "char", character });
  return out;
}

export function tokensToText(tokens: readonly Token[]): string {
  let text = "";
  for (const t of tokens) {
    if (t.type === "char") text += t.character;
    else if (t.control === FILL_BLANK_CONTROL) text += FILL_BLANK_TEXT;
  }
  return text;
}

export function tokensToData(tokens: readonly Token[]): string {
  const hasControl = tokens.some((t) => t.type === "control");
  if (!hasControl) {
    const text = tokensToText(tokens);
    // Plain text that itself starts with the prefix is kept in token form,
    // so it cannot be mistaken for a token list when read back.
    if (!text.startsWith(TOKEN_DATA_PREFIX)) return text;
  }
  const plain = tokens.map((t) =>
    t.type === "char" ? { type: "char", character: t.character } : { type: "control", control: t.control },
  );
  return TOKEN_DATA_PREFIX + JSON.stringify(plain);
}

function isToken(value: unknown): value is Token {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return (v.type === "char" && typeof v.character === "string") || (v.type === "control" && typeof v.control === "string");
}

export function dataToTokens(data: string): Token[] {
  if (data.startsWith(TOKEN_DATA_PREFIX)) {
    try {
      const parsed: unknown = JSON.parse(data.slice(TOKEN_DATA_PREFIX.length));
      if (Array.isArray(parsed) && parsed.every(isToken)) {
        return parsed.map((t: Token) =>
          t.type === "char" ? { type: "char", character: t.character } : { type: "control", control: t.control },
        );
      }
    } catch {
      // not the token form: read as plain text below
    }
  }
  return textToTokens(data);
}

/** Display text of stored row data (controls shown as their text, "fill-blank" as a gap). */
export function dataToText(data: string): string {
  if (!data.startsWith(TOKEN_DATA_PREFIX)) return data;
  return tokensToText(dataToTokens(data));
}
