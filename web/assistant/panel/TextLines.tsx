// Long model text in blocks of a few lines: as a reply streams in, only its
// last block is drawn and laid out again, not the whole answer. Text only,
// never markup.
import { memo } from "preact/compat";

const LINES_PER_BLOCK = 16;

// A block that is or ends in an empty line shows it: a closing line break alone draws nothing.
const Block = memo(({ text }: { text: string }) => (
  <div class="assistant__lines">
    {text}
    {(text === "" || text.endsWith("\n")) && <br />}
  </div>
));

export function TextLines({ text, class: className }: { text: string; class: string }) {
  const lines = text.split("\n");
  // A closing line break ends the last line; it opens no empty one.
  if (lines.length > 1 && lines.at(-1) === "") lines.pop();
  const blocks: string[] = [];
  for (let i = 0; i < lines.length; i += LINES_PER_BLOCK) blocks.push(lines.slice(i, i + LINES_PER_BLOCK).join("\n"));
  return (
    <div class={className}>
      {blocks.map((block, i) => (
        <Block key={i} text={block} />
      ))}
    </div>
  );
}
