// Some models on the Chat Completions wire write their reasoning inline
// between <think> and </think>; this separates it from the answer while the
// content streams in, also when a tag is split across chunks.

const OPEN = "<think>";
const CLOSE = "</think>";

export interface SplitText {
  text: string;
  reasoning: string;
}

/** Length of the longest ending of `text` that begins `tag` (shorter than the tag). */
function partialTagAtEnd(text: string, tag: string): number {
  for (let n = Math.min(tag.length - 1, text.length); n > 0; n--) {
    if (text.endsWith(tag.slice(0, n))) return n;
  }
  return 0;
}

/** Drops a run of whitespace up to and including its last line feed. */
function dropBreakAfterClose(text: string): string {
  const run = /^\s*/.exec(text)![0];
  const lastLf = run.lastIndexOf("\n");
  return lastLf === -1 ? text : text.slice(lastLf + 1);
}

export class ThinkTagSplitter {
  inside = false;
  pending = "";

  push(chunk: string): SplitText {
    let rest = this.pending + chunk;
    this.pending = "";
    const out: SplitText = { text: "", reasoning: "" };
    const take = (part: string) => {
      if (this.inside) out.reasoning += part;
      else out.text += part;
    };
    while (rest !== "") {
      const tag = this.inside ? CLOSE : OPEN;
      const at = rest.indexOf(tag);
      if (at === -1) {
        const held = partialTagAtEnd(rest, tag);
        take(rest.slice(0, rest.length - held));
        this.pending = rest.slice(rest.length - held);
        break;
      }
      take(rest.slice(0, at));
      rest = rest.slice(at + tag.length);
      if (this.inside) rest = dropBreakAfterClose(rest);
      this.inside = !this.inside;
    }
    return out;
  }

  /** What is still held back, at the end of the stream. */
  flush(): SplitText {
    const held = this.pending;
    this.pending = "";
    return this.inside ? { text: "", reasoning: held } : { text: held, reasoning: "" };
  }
}
