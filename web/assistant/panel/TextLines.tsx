// Long model text in blocks of a few lines: as a reply streams in, only its
// last block is drawn and laid out again, not the whole answer. A line too
// long for one block (a reply that never breaks its line) is cut, after a
// blank where it has one, so no block costs more than a few thousand
// characters to lay out. Text only, never markup.
import { memo } from "preact/compat";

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

/**
 * The text in blocks of up to 16 lines and a few thousand characters. Each
 * block is joined anew rather than sliced from the text: a slice would keep
 * the whole text of its moment alive for as long as the block is shown, and
 * a streamed reply is drawn many times over.
 */
function blocksOf(text: string): string[] {
  const lines = text.split("\n");
  // A closing line break ends the last line; it opens no empty one.
  if (lines.length > 1 && lines.at(-1) === "") lines.pop();
  const blocks: string[] = [];
  let group: string[] = [];
  let chars = 0;
  const close = () => {
    if (group.length > 0) blocks.push(group.join("\n"));
    group = [];
    chars = 0;
  };
  for (const line of lines) {
    if (line.length > BLOCK_CHARS) {
      close();
      const pieces = piecesOf(line);
      for (const piece of pieces.slice(0, -1)) blocks.push([piece].join(""));
      group = [pieces.at(-1)!];
      chars = group[0]!.length;
      continue;
    }
    if (group.length === LINES_PER_BLOCK || chars + line.length > BLOCK_CHARS) close();
    group.push(line);
    chars += line.length + 1;
  }
  close();
  return blocks;
}

export function TextLines({ text, class: className }: { text: string; class: string }) {
  return (
    <div class={className}>
      {blocksOf(text).map((block, i) => (
        <Block key={i} text={block} />
      ))}
    </div>
  );
}
