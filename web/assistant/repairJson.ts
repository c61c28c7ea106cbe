// Repair of tool-call arguments cut off by the token limit: keep every nested
// value that was complete when the text broke off and close what is still open.
//
// One pass checks the JSON grammar as it goes and records, at every "}" or "]"
// that completes a value inside a still open one, the stack of open closers
// there (a shared linked stack, so recording costs nothing). Past the first
// grammar error no cut can parse, so recording stops there; the last recorded
// cut is then valid by construction and is normally the only one parsed.

interface Closers {
  closer: "}" | "]";
  below: Closers | null;
}

interface Cut {
  end: number;
  open: Closers;
}

type Expect =
  | "value" // a value must come
  | "valueOrEnd" // just after "[": a value or "]"
  | "keyOrEnd" // just after "{": a key or "}"
  | "key" // after "," in an object
  | "colon"
  | "commaOrEnd" // after a value inside a container
  | "done"; // the top-level value is complete

const WS = new Set([" ", "\t", "\n", "\r"]);
const HEX = /[0-9a-fA-F]/;
const LITERALS: Record<string, string> = { t: "true", f: "false", n: "null" };

function scanCuts(text: string): Cut[] {
  const cuts: Cut[] = [];
  let stack: Closers | null = null;
  let expect: Expect = "value";
  let i = 0;
  const n = text.length;

  while (i < n) {
    const c = text[i]!;
    if (WS.has(c)) {
      i++;
      continue;
    }
    if (expect === "done") return cuts;
    if (expect === "colon") {
      if (c !== ":") return cuts;
      expect = "value";
      i++;
      continue;
    }
    if (expect === "commaOrEnd") {
      if (c === ",") {
        expect = stack!.closer === "}" ? "key" : "value";
        i++;
        continue;
      }
      if (c !== stack!.closer) return cuts;
      stack = stack!.below;
      if (stack !== null) cuts.push({ end: i + 1, open: stack });
      expect = stack === null ? "done" : "commaOrEnd";
      i++;
      continue;
    }
    // A key, a value or the end of an empty container.
    if ((expect === "keyOrEnd" && c === "}") || (expect === "valueOrEnd" && c === "]")) {
      stack = stack!.below;
      if (stack !== null) cuts.push({ end: i + 1, open: stack });
      expect = stack === null ? "done" : "commaOrEnd";
      i++;
      continue;
    }
    if (expect === "keyOrEnd" || expect === "key") {
      if (c !== '"') return cuts;
      const end = stringEnd(text, i);
      if (end < 0) return cuts;
      i = end;
      expect = "colon";
      continue;
    }
    // expect is "value" or "valueOrEnd"
    if (c === "{" || c === "[") {
      stack = { closer: c === "{" ? "}" : "]", below: stack };
      expect = c === "{" ? "keyOrEnd" : "valueOrEnd";
      i++;
      continue;
    }
    let end: number;
    if (c === '"') end = stringEnd(text, i);
    else if (c === "-" || (c >= "0" && c <= "9")) end = numberEnd(text, i);
    else if (LITERALS[c] !== undefined) end = text.startsWith(LITERALS[c], i) ? i + LITERALS[c].length : -1;
    else end = -1;
    if (end < 0) return cuts;
    i = end;
    expect = stack === null ? "done" : "commaOrEnd";
  }
  return cuts;
}

/** Index after the closing quote of the string starting at `start`, or -1. */
function stringEnd(text: string, start: number): number {
  for (let i = start + 1; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x22) return i + 1;
    if (c < 0x20) return -1;
    if (c === 0x5c) {
      const e = text[i + 1];
      if (e === undefined) return -1;
      if (e === "u") {
        for (let k = 2; k < 6; k++) if (!HEX.test(text[i + k] ?? "")) return -1;
        i += 5;
      } else if ('"\\/bfnrt'.includes(e)) i += 1;
      else return -1;
    }
  }
  return -1;
}

/** Index after the number starting at `start`, or -1 when it is malformed or runs to the end. */
function numberEnd(text: string, start: number): number {
  const match = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
  match.lastIndex = start;
  if (!match.exec(text)) return -1;
  const end = match.lastIndex;
  // A number running into a letter, a dot or a sign is malformed ("01", "1.", "1e").
  const next = text[end];
  if (next === undefined) return -1;
  if (/[0-9.eE+\-a-zA-Z]/.test(next)) return -1;
  return end;
}

/** The parsed value of the longest repairable beginning of `text`, or null. */
export function repairTruncatedJson(text: string): unknown {
  const cuts = scanCuts(text);
  for (let k = cuts.length - 1; k >= 0; k--) {
    const { end, open } = cuts[k]!;
    let closing = "";
    for (let s: Closers | null = open; s !== null; s = s.below) closing += s.closer;
    try {
      return JSON.parse(text.slice(0, end) + closing);
    } catch {
      // not expected past the grammar check; an earlier cut may still do
    }
  }
  return null;
}
