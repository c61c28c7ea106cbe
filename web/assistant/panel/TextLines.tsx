// Long model text in blocks of a few lines: as a reply streams in, only its
// last block is drawn and laid out again, not the whole answer. A line too
// long for one block (a reply that never breaks its line) is cut, after a
// blank where it has one, so no block costs more than a few thousand
// characters to lay out. Text only, never markup.
import { memo } from "preact/compat";
import { useRef } from "preact/hooks";

const LINES_PER_BLOCK = 16;
const BLOCK_CHARS = 4096;

// A block that is or ends in an empty line shows it: a closing line break alone draws nothing.
const Block = memo(({ text }: { text: string }) => (
  <div class="assistant__lines">
    {text}
    {(text === "" || text.endsWith("\n")) && <br />}
  </div>
));

/** The pieces of a line, each short enough for a block: cut after its last blank in a piece's second half, else at the limit. */
function piecesOf(line: string): string[] {
  const pieces: string[] = [];
  let start = 0;
  while (line.length - start > BLOCK_CHARS) {
    const limit = start + BLOCK_CHARS;
    const blank = line.lastIndexOf(" ", limit - 1);
    let end = blank >= start + BLOCK_CHARS / 2 ? blank + 1 : limit;
    const last = line.charCodeAt(end - 1);
    if (end === limit && last >= 0xd800 && last <= 0xdbff) end--;
    pieces.push(line.slice(start, end));
    start = end;
  }
  pieces.push(start === 0 ? line : line.slice(start));
  return pieces;
}

/** A text in blocks, with where each block starts in it. */
interface Blocks {
  text: string;
  blocks: string[];
  starts: number[];
}

/**
 * Adds the blocks of the text from an offset on: up to 16 lines and a few
 * thousand characters each. Each block is joined anew rather than sliced from
 * the text: a slice would keep the whole text of its moment alive for as long
 * as the block is shown, and a streamed reply is drawn many times over.
 */
function addBlocks(into: Blocks, from: number): void {
  const lines = into.text.slice(from).split("\n");
  // A closing line break ends the last line; it opens no empty one.
  if (lines.length > 1 && lines.at(-1) === "") lines.pop();
  let group: string[] = [];
  let groupStart = from;
  let chars = 0;
  let at = from;
  const add = (block: string, start: number) => {
    into.blocks.push(block);
    into.starts.push(start);
  };
  const close = () => {
    if (group.length > 0) add(group.join("\n"), groupStart);
    group = [];
    chars = 0;
  };
  for (const line of lines) {
    if (line.length > BLOCK_CHARS) {
      close();
      const pieces = piecesOf(line);
      let start = at;
      for (const piece of pieces.slice(0, -1)) {
        add([piece].join(""), start);
        start += piece.length;
      }
      group = [pieces.at(-1)!];
      groupStart = start;
      chars = group[0]!.length;
    } else {
      if (group.length === LINES_PER_BLOCK || chars + line.length > BLOCK_CHARS) close();
      if (group.length === 0) groupStart = at;
      group.push(line);
      chars += line.length + 1;
    }
    at += line.length + 1;
  }
  close();
}

/**
 * The blocks of the text. A text that only grew since the last drawing keeps
 * the blocks drawn before its last one, so a streamed reply costs each drawing
 * its tail, not its whole length.
 */
function blocksOf(text: string, before: Blocks | null): Blocks {
  if (before?.text === text) return before;
  if (before && before.blocks.length > 0 && text.startsWith(before.text)) {
    const keep = before.blocks.length - 1;
    const grown = { text, blocks: before.blocks.slice(0, keep), starts: before.starts.slice(0, keep) };
    addBlocks(grown, before.starts[keep]!);
    return grown;
  }
  const fresh = { text, blocks: [], starts: [] };
  addBlocks(fresh, 0);
  return fresh;
}

export function TextLines({ text, class: className }: { text: string; class: string }) {
  const drawn = useRef<Blocks | null>(null);
  drawn.current = blocksOf(text, drawn.current);
  return (
    <div class={className}>
      {drawn.current.blocks.map((block, i) => (
        <Block key={i} text={block} />
      ))}
    </div>
  );
}
