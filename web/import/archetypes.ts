// How a document's source image is turned into rows: the archetype records and
// their registry, filled once at start-up.
import { Registry } from "../braille";
import { defineMessage, formatDescriptor, formatMessage, type MessageDescriptor } from "../i18n";

type ArchetypeRun = "assistant" | "ocr" | "image" | "none";

export interface Archetype {
  readonly id: string;
  readonly name: MessageDescriptor;
  /** One sentence, shown as a tooltip beside the choice. */
  readonly description: MessageDescriptor;
  readonly run: ArchetypeRun;
  /** The assistant tool the result arrives through. */
  readonly tool: string;
  readonly allowedRowTypes: readonly string[];
  /** The request an "assistant" run sends. */
  readonly prompt?: string;
}

export const archetypeRegistry = new Registry<Archetype>();

// Sent unchanged whatever the interface language.
const FILL_IN_PROMPT =
  'The attached image is a fill-in exercise (doplňovačka). Transcribe it with propose_rows: the exercise title as a heading row, every printed line or sentence as a text row, in the original language, exactly as printed. Replace each gap the pupil is supposed to fill in (underscores, dots, empty boxes, blanks between words, missing letters inside words) with the single character █ (U+2588) — one █ per gap, no spaces around it inside words. Keep numbering such as "1." at the start of rows. Do not solve the exercise and do not add explanations.';

const TEXT_ROWS = ["heading1", "heading2", "heading3", "text"];

const FILL_IN_ARCHETYPE: Archetype = {
  id: "fill-in",
  name: defineMessage("archetype.fillIn", "Fill-in exercise"),
  description: defineMessage(
    "archetype.fillInDescription",
    "Text with gaps the reader fills in; every gap becomes the full Braille cell ⠿.",
  ),
  run: "assistant",
  tool: "propose_rows",
  allowedRowTypes: TEXT_ROWS,
  prompt: FILL_IN_PROMPT,
};

const PLAIN_TEXT_ARCHETYPE: Archetype = {
  id: "plain-text",
  name: defineMessage("archetype.plainText", "Plain text (OCR)"),
  description: defineMessage("archetype.plainTextDescription", "Runs OCR on the image; paragraphs become text rows."),
  run: "ocr",
  tool: "propose_rows",
  allowedRowTypes: TEXT_ROWS,
};

/** Called once by the shell's start-up registrations. */
export function registerArchetypes(): void {
  archetypeRegistry.register(FILL_IN_ARCHETYPE);
  archetypeRegistry.register(PLAIN_TEXT_ARCHETYPE);
}

/** The archetype with this id; nothing for a missing, empty or unknown id. */
export function findArchetype(id: string | null | undefined): Archetype | undefined {
  return id ? archetypeRegistry.get(id) : undefined;
}

/** The formatted name; an unknown id shows as itself, no id as the empty text. */
export function archetypeDisplayName(id: string | null | undefined): string {
  if (!id) return "";
  const archetype = archetypeRegistry.peekList().find((a) => a.id === id);
  return archetype ? formatDescriptor(archetype.name) : id;
}

/** The run button's label by what the run does. */
export function archetypeRunLabel(archetype: Archetype | null | undefined): string {
  switch (archetype?.run) {
    case "assistant":
      return formatMessage("archetype.run.assistant", "Transcribe with assistant");
    case "ocr":
      return formatMessage("archetype.run.ocr", "Run OCR");
    case "image":
      return formatMessage("archetype.run.image", "Process image");
    default:
      return formatMessage("archetype.run.default", "Run");
  }
}
