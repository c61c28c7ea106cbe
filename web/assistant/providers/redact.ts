// Providers echo the key they were sent ("Incorrect API key provided: sk-…"),
// whole, with its middle elided, or encoded: escaped in a body shown as it
// came, percent-encoded, upper-cased, split into groups, interleaved with
// invisible characters, or in base64. Error texts are shown, spoken and stored
// with the conversation, so what is the key is taken out of them first.

// Uint8Array.prototype.toBase64, which the web view gives.
/// <reference lib="esnext.typedarrays" />
import { formatMessage } from "../../i18n";

/** A word of the text this long that lies inside the key is a piece of it. */
const PIECE = 8;
/** A shorter start or end of the key counts only beside an elision mark. */
const END_PIECE = 3;
/** Keys shorter than this are hidden only where they stand as a word of their own. */
const SHORT_KEY = 8;
/** Base64 of the key is looked for when this much of it does not depend on its neighbours. */
const BASE64_CORE = 12;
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
 * start and end of the key around an elision ("sk-ab…yz", "sk-ab****wxyz"),
 * in any case. A word that only begins like the key (another key of the same
 * kind) stays.
 */
function hidePieces(text: string, key: string, mark: string): string {
  const m = escape(mark);
  const folded = key.toLowerCase();
  const whole = (regex: string, hide: (word: string) => boolean) => (t: string) =>
    t.replace(new RegExp(regex, "gu"), (word) => (hide(word.toLowerCase()) ? mark : word));
  const steps = [
    whole(`(?<!${WORD})${WORD}{${PIECE},}(?!${WORD})`, (w) => folded.includes(w)),
    whole(`(?<!${WORD})${WORD}{${END_PIECE},}(?=${ELISION})`, (w) => folded.startsWith(w)),
    // What follows a hidden start, up to an end of the key, goes with it.
    (t: string) =>
      t.replace(new RegExp(`${m}${ELISION}+(${WORD}*)(?!${WORD})`, "gu"), (all, tail: string) => (folded.endsWith(tail.toLowerCase()) ? mark : all)),
    whole(`(?<=${ELISION})${WORD}{${END_PIECE},}(?!${WORD})`, (w) => folded.endsWith(w)),
  ];
  return steps.reduce((t, step) => step(t), text);
}

// ---- encoded forms ------------------------------------------------------------------

/** The text as a reader sees it: its code units, each with the span of the original text it came from. */
interface Decoded {
  codes: Uint16Array;
  from: Int32Array;
  to: Int32Array;
  length: number;
}

// "\u0073", "\u{73}", "\x73", "%73", "&#x73;", "&#115;" and JSON's "\/".
const ENCODED = /\\u([0-9a-fA-F]{4})|\\u\{([0-9a-fA-F]{1,6})\}|\\x([0-9a-fA-F]{2})|%([0-9a-fA-F]{2})|&#[xX]([0-9a-fA-F]{1,6});|&#([0-9]{1,7});|\\(\/)/y;
const INVISIBLE = /^\p{Cf}$/u;

const isInvisible = (point: number) => point >= 0xad && INVISIBLE.test(String.fromCodePoint(point));

/** Escapes decoded; invisible format characters (zero-width spaces, joiners, soft hyphens) dropped. */
function decode(text: string): Decoded {
  // A character never decodes into more code units than it was written with.
  const out: Decoded = { codes: new Uint16Array(text.length), from: new Int32Array(text.length), to: new Int32Array(text.length), length: 0 };
  const put = (point: number, start: number, end: number) => {
    if (isInvisible(point)) return;
    for (const unit of point > 0xffff ? [0xd800 + ((point - 0x10000) >> 10), 0xdc00 + ((point - 0x10000) & 0x3ff)] : [point]) {
      out.codes[out.length] = unit;
      out.from[out.length] = start;
      out.to[out.length++] = end;
    }
  };
  for (let i = 0; i < text.length; ) {
    const c = text.charCodeAt(i);
    // Only "\", "%" and "&" can begin an escape.
    const m = c === 92 || c === 37 || c === 38 ? ((ENCODED.lastIndex = i), ENCODED.exec(text)) : null;
    if (m) {
      const hex = m[1] ?? m[2] ?? m[3] ?? m[4] ?? m[5];
      const point = hex !== undefined ? parseInt(hex, 16) : m[6] !== undefined ? parseInt(m[6], 10) : 0x2f;
      put(point <= 0x10ffff ? point : 0xfffd, i, i + m[0].length);
      i += m[0].length;
    } else {
      const point = text.codePointAt(i)!;
      const end = i + (point > 0xffff ? 2 : 1);
      put(point, i, end);
      i = end;
    }
  }
  return out;
}

/** Some of the decoded text as ASCII (each code unit mapped to a byte, or left out), and where each character stands in the original. */
interface View {
  text: string;
  from: Int32Array;
  to: Int32Array;
}

const latin1 = new TextDecoder("latin1");

function view(decoded: Decoded, byteOf: (code: number) => number): View {
  const bytes = new Uint8Array(decoded.length);
  const from = new Int32Array(decoded.length);
  const to = new Int32Array(decoded.length);
  let n = 0;
  for (let i = 0; i < decoded.length; i++) {
    const byte = byteOf(decoded.codes[i]!);
    if (byte < 0) continue;
    bytes[n] = byte;
    from[n] = decoded.from[i]!;
    to[n++] = decoded.to[i]!;
  }
  return { text: latin1.decode(bytes.subarray(0, n)), from, to };
}

/** Letters and digits in lower case; everything else left out. */
const letterOrDigit = (c: number) => (c >= 65 && c <= 90 ? c + 32 : (c >= 97 && c <= 122) || (c >= 48 && c <= 57) ? c : -1);
/** ASCII in lower case; anything else stands as a character no key holds. */
const lowerAscii = (c: number) => (c >= 65 && c <= 90 ? c + 32 : c < 0x80 ? c : 0);
/** ASCII without white space (base64 broken into lines); anything else stands as a character base64 never holds. */
const asciiUnbroken = (c: number) => (c === 32 || (c >= 9 && c <= 13) ? -1 : c < 0x80 ? c : 0);

/** The spans of the original text where the needle stands in the view. */
function spansOf(v: View, needle: string): [number, number][] {
  const spans: [number, number][] = [];
  if (needle === "") return spans;
  for (let at = v.text.indexOf(needle); at !== -1; at = v.text.indexOf(needle, at + needle.length)) {
    spans.push([v.from[at]!, v.to[at + needle.length - 1]!]);
  }
  return spans;
}

/**
 * The stretches of base64 text that encode the key wherever it stands in the
 * encoded bytes: for each of the three alignments, the characters that depend
 * on the key alone, in the standard and the URL alphabet.
 */
function base64Cores(key: string): string[] {
  const bytes = new TextEncoder().encode(key);
  const cores: string[] = [];
  for (const shift of [0, 1, 2]) {
    const shifted = new Uint8Array(shift + bytes.length);
    shifted.set(bytes, shift);
    const start = [0, 2, 3][shift]!;
    const end = Math.floor(shifted.length / 3) * 4;
    const core = shifted.toBase64().slice(start, end);
    if (core.length < BASE64_CORE) continue;
    cores.push(core, core.replace(/\+/g, "-").replace(/\//g, "_"));
  }
  return cores;
}

const BASE64_BODY = /[A-Za-z0-9+/_\-\r\n]/;
const WHITE = /\s/;

/** The spans of the original text that hold the key encoded, in another case, split or interleaved. */
function encodedSpans(text: string, key: string): [number, number][] {
  const decoded = decode(text);
  const spans: [number, number][] = [];
  const folded = key.toLowerCase().replace(/[^a-z0-9]/g, "");
  if (folded.length >= SHORT_KEY) {
    // Neither case nor what stands between the characters matters: "SK-PROJ-AB3D…", "sk-proj ab3dEf6 hIj9kLm".
    spans.push(...spansOf(view(decoded, letterOrDigit), folded));
  } else {
    // A short key is hidden only as a word of its own.
    const word = new RegExp(`^${WORD}$`, "u");
    for (const [from, to] of spansOf(view(decoded, lowerAscii), key.toLowerCase())) {
      if (!word.test(text[from - 1] ?? " ") && !word.test(text[to] ?? " ")) spans.push([from, to]);
    }
  }
  // Base64 keeps its case; line breaks inside it do not count. The whole
  // base64 text goes, over its line breaks: what stands around the key in it
  // is encoded with it.
  const cores = base64Cores(key);
  if (cores.length > 0) {
    const compact = view(decoded, asciiUnbroken);
    for (const core of cores) {
      for (const [from, to] of spansOf(compact, core)) {
        let start = from;
        let end = to;
        while (start > 0 && BASE64_BODY.test(text[start - 1]!)) start--;
        while (end < text.length && BASE64_BODY.test(text[end]!)) end++;
        while (end < text.length && text[end] === "=") end++;
        while (WHITE.test(text[start]!)) start++;
        while (WHITE.test(text[end - 1]!)) end--;
        spans.push([start, end]);
      }
    }
  }
  return spans;
}

function hideSpans(text: string, spans: [number, number][], mark: string): string {
  if (spans.length === 0) return text;
  spans.sort((a, b) => a[0] - b[0]);
  let out = "";
  let at = 0;
  for (const [from, to] of spans) {
    if (to <= at) continue;
    if (from >= at) out += text.slice(at, from) + mark;
    at = to;
  }
  return out + text.slice(at);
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
  if (key && key.trim() !== "") out = hideSpans(out, encodedSpans(out, key.trim()), mark);
  return out;
}

/** The first `limit` characters of a redacted text; a hidden-key mark that the limit cuts is kept whole. */
export function clipRedacted(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const mark = formatMessage("assistant.error.keyHidden", "[key hidden]");
  const at = text.lastIndexOf(mark, limit - 1);
  return text.slice(0, at !== -1 && at + mark.length > limit ? at + mark.length : limit);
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
