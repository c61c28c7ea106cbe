// Providers echo the key they were sent ("Incorrect API key provided: sk-…"),
// whole or with its middle elided. Error texts are shown, spoken and stored
// with the conversation, so what is the key is taken out of them first.

import { formatMessage } from "../../i18n";

/** A word of the text this long that lies inside the key is a piece of it. */
const PIECE = 8;
/** A shorter start or end of the key counts only beside an elision mark. */
const END_PIECE = 3;
/** Keys shorter than this are hidden only where they stand as a word of their own. */
const SHORT_KEY = 8;
const WORD = String.raw`[\p{L}\p{N}_-]`;
// A lone full stop ends a sentence; two or more stand for what was left out.
const ELISION = String.raw`(?:[…*•]|\.{2,})`;

// An Authorization (or Proxy-Authorization) header written out, with its
// scheme: the credential after it is hidden whoever it belongs to.
const AUTHORIZATION = /(\b(?:proxy-)?authorization\b["']?\s*[:=]\s*["']?(?:(?:bearer|basic|digest|token)\s+)?)([^\s"',;]+)/giu;

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function hideVerbatim(text: string, secret: string, mark: string): string {
  if (secret.length >= SHORT_KEY) return text.split(secret).join(mark);
  const word = new RegExp(`(?<!${WORD})${escape(secret)}(?!${WORD})`, "gu");
  return text.replace(word, mark);
}

/**
 * Replaces the words of the text that are a long piece of the key, and the
 * start and end of the key around an elision ("sk-ab…yz", "sk-ab****wxyz").
 * A word that only begins like the key (another key of the same kind) stays.
 */
function hidePieces(text: string, key: string, mark: string): string {
  const m = escape(mark);
  const whole = (regex: string, hide: (word: string) => boolean) => (t: string) =>
    t.replace(new RegExp(regex, "gu"), (word) => (hide(word) ? mark : word));
  const steps = [
    whole(`(?<!${WORD})${WORD}{${PIECE},}(?!${WORD})`, (w) => key.includes(w)),
    whole(`(?<!${WORD})${WORD}{${END_PIECE},}(?=${ELISION})`, (w) => key.startsWith(w)),
    // What follows a hidden start, up to an end of the key, goes with it.
    (t: string) => t.replace(new RegExp(`${m}${ELISION}+(${WORD}*)(?!${WORD})`, "gu"), (all, tail: string) => (key.endsWith(tail) ? mark : all)),
    whole(`(?<=${ELISION})${WORD}{${END_PIECE},}(?!${WORD})`, (w) => key.endsWith(w)),
  ];
  return steps.reduce((t, step) => step(t), text);
}

/**
 * The text without the key, the other secrets given (the header value that
 * carried the key) and any Authorization value written out. Other text that
 * merely looks like a key is left alone.
 */
export function redactSecrets(text: string, key: string | null | undefined, others: readonly string[] = []): string {
  const mark = formatMessage("assistant.error.keyHidden", "[key hidden]");
  let out = text.replace(AUTHORIZATION, (_all, label: string) => label + mark);
  const secrets = [...others, key ?? ""].filter((s) => s.trim() !== "").sort((a, b) => b.length - a.length);
  for (const secret of secrets) out = hideVerbatim(out, secret, mark);
  if (key && key.trim().length >= END_PIECE) out = hidePieces(out, key, mark);
  return out;
}

/** The error with the secrets taken out of its message; its kind and fields stay. */
export function redactError(error: unknown, key: string | null | undefined, others: readonly string[] = []): unknown {
  if (error instanceof Error) {
    const message = redactSecrets(error.message, key, others);
    if (message === error.message) return error;
    const copy = Object.assign(Object.create(Object.getPrototypeOf(error) as object) as Error, error);
    Object.defineProperty(copy, "message", { value: message, writable: true, configurable: true });
    copy.stack = undefined;
    return copy;
  }
  return typeof error === "string" ? redactSecrets(error, key, others) : error;
}
