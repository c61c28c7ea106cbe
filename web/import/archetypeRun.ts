// Running a document's archetype: the assistant transcribes the source image,
// or OCR turns it into rows. Either way the result is a proposal in the
// Assistant panel; the document itself is never changed here.
import { assistantSession, bringAssistantPanelForward, type AssistantSession } from "../assistant";
import { bookStore, readBlobBytes } from "../book";
import type { Announce, HostAdapter, ImageBytes } from "../host";
import { formatDescriptor, formatMessage } from "../i18n";
import { findArchetype, type Archetype } from "./archetypes";
import {
  canvasToBlob,
  context2d,
  createCanvas,
  decodeImage,
  JPEG_QUALITY,
  releaseImage,
  rotateImageQuarter,
  type DecodedImage,
} from "./images";
import { ocrManager } from "./ocrManager";
import { ocrTextToRows, type ProposedRow } from "./ocrText";

const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Runs the archetype of the document; callers offer it only for a document with an archetype and a source image. */
export async function runArchetype(host: HostAdapter, announce: Announce, docId: string): Promise<void> {
  const node = bookStore.findNodeById(docId);
  if (!node) return;
  const archetype = findArchetype(node.archetypeId);
  if (!archetype) {
    announce(formatMessage("archetype.run.noArchetype", "This document has no archetype"));
    return;
  }
  if (!node.source) {
    announce(formatMessage("archetype.run.noSource", "This document has no source image"));
    return;
  }
  bookStore.setActiveDocument(docId);
  bringAssistantPanelForward();
  const name = formatDescriptor(archetype.name);
  switch (archetype.run) {
    case "assistant":
      return transcribeWithAssistant(host, announce, archetype, name);
    case "ocr":
      return recognise(host, announce, docId, name);
    default:
      announce(formatMessage("archetype.run.nothing", "{name}: nothing to run", { name }));
  }
}

async function transcribeWithAssistant(host: HostAdapter, announce: Announce, archetype: Archetype, name: string): Promise<void> {
  const session = assistantSession;
  if (!session?.host.peek()) {
    await host.dialogs.alert(
      formatMessage("archetype.run.noAssistant", "The assistant is not configured (Assistant panel → settings)."),
      name,
    );
    return;
  }
  // The prompt is English whatever the interface language, like the fill-in prompt.
  const text = archetype.prompt ?? `Transcribe the image as ${archetype.name.defaultMessage}.`;
  try {
    await session.send(text, { forceImage: true, rows: true, action: name });
  } catch (error) {
    announce(errorMessage(error));
  }
}

async function recognise(host: HostAdapter, announce: Announce, docId: string, name: string): Promise<void> {
  const session = requireSession();
  const engine = await ocrManager.resolveEngine();
  if (!engine) {
    await host.dialogs.alert(noEngineMessage(), name);
    return;
  }
  // The source as it is now: it may have changed while the engines were asked.
  const source = bookStore.findNodeById(docId)?.source;
  const asset = source && bookStore.assets.peek().get(source.assetId);
  if (!source || !asset) return;
  const engineName = engine.name;
  announce(formatMessage("archetype.run.running", "Running {engine}…", { engine: engineName }));

  let text: string;
  try {
    const image = await uprightImage({ bytes: await readBlobBytes(asset.blob), mime: asset.mime }, source.rotation);
    text = (await engine.recognize(image, { lang: ocrManager.lang.peek() })).text;
  } catch (error) {
    await host.dialogs.alert(errorMessage(error), engineName);
    return;
  }
  const rows = ocrTextToRows(text);
  if (rows.length === 0) {
    announce(formatMessage("archetype.run.ocrEmpty", "OCR found no text"));
    return;
  }
  if (!proposeRows(session, docId, `${name}: ${engineName}`, engineName, rows)) return;
  announce(
    formatMessage("archetype.run.ocrProposed", "OCR proposed {count, plural, one {# row} other {# rows}} — review in the Assistant panel", {
      count: rows.length,
    }),
  );
}

/**
 * Why no engine could run. An engine that runs a program on this machine is
 * unavailable when its program is not where its path says, or is not the one
 * chosen for it: that path is named, since the program may well be elsewhere.
 */
function noEngineMessage(): string {
  const local = ocrManager.engines.peek().find((engine) => engine.getExecutablePath);
  const path = local?.getExecutablePath?.();
  if (local && path) {
    return formatMessage(
      "archetype.run.ocrProgramMissing",
      "No OCR engine is available: {engine} cannot be started from “{path}”. Choose the program in Settings, or configure an assistant provider with image support.",
      { engine: local.name, path },
    );
  }
  return formatMessage(
    "archetype.run.noOcr",
    "No OCR engine is available. Install Tesseract or configure an assistant provider with image support.",
  );
}

function requireSession(): AssistantSession {
  // The shell starts the session right after the book store; without it there is nowhere to propose.
  if (!assistantSession) throw new Error("The assistant session is not started");
  return assistantSession;
}

function proposeRows(session: AssistantSession, docId: string, userText: string, engineName: string, rows: ProposedRow[]): boolean {
  // The proposal is made against the active document: recognition takes seconds,
  // and the rows must not go to a document the user switched to meanwhile.
  if (!bookStore.findNodeById(docId)) return false;
  bookStore.setActiveDocument(docId);
  const args = {
    summary: formatMessage("archetype.run.ocrSummary", "OCR ({engine}): {count, plural, one {# row} other {# rows}}", {
      engine: engineName,
      count: rows.length,
    }),
    operations: [{ op: "insert", index: bookStore.activeNode.items.length, rows }],
  };
  session.pushLocalProposal(userText, "propose_rows", args, engineName);
  return true;
}

/**
 * The image as the user sees it in the Source panel: turned by its rotation
 * (clockwise). A turned image keeps its kind: a JPEG stays JPEG, anything else
 * becomes lossless PNG, so the text's edges stay sharp for recognition.
 */
export async function uprightImage(image: ImageBytes, rotation: number): Promise<ImageBytes> {
  const quarters = (((Math.round(rotation / 90) % 4) + 4) % 4) as 0 | 1 | 2 | 3;
  if (quarters === 0) return image;
  let decoded: DecodedImage = await decodeImage(image.bytes, image.mime);
  try {
    // Three quarters clockwise is one anticlockwise.
    if (quarters === 3) decoded = await rotateImageQuarter(decoded, -90);
    else for (let i = 0; i < quarters; i++) decoded = await rotateImageQuarter(decoded, 90);
    const canvas = createCanvas(decoded.width, decoded.height);
    context2d(canvas).drawImage(decoded.bitmap, 0, 0);
    const mime = image.mime === "image/jpeg" ? "image/jpeg" : "image/png";
    const blob = await canvasToBlob(canvas, mime, mime === "image/jpeg" ? JPEG_QUALITY : undefined);
    return { bytes: new Uint8Array(await blob.arrayBuffer()), mime };
  } finally {
    releaseImage(decoded);
  }
}
