import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAssistantSession, type AssistantSession, type ConversationMessage, type RowsProposal } from "../assistant";
import { MemoryAutosaveStore, startBookStore, type BookStore } from "../book";
import { registerModules } from "../braille";
import type { AssistantHost, ChatRequest, HostAdapter, ImageBytes, OcrEngine, ProviderClient } from "../host";
import { localeSetting } from "../i18n";
import { panelLayout, panelRegistry } from "../panels";
import { archetypeRegistry, registerArchetypes, type Archetype } from "./archetypes";
import { runArchetype } from "./archetypeRun";
import { ocrManager } from "./ocrManager";

let store: BookStore;
let session: AssistantSession;
let announced: string[];
let alerts: [message: string, title: string][];
let host: HostAdapter;

beforeAll(() => {
  localeSetting.set("en");
  registerModules();
  registerArchetypes();
  // Two archetypes beyond the built-in ones: one with nothing to run, one that asks the assistant without a prompt.
  const base = archetypeRegistry.list()[0]!;
  archetypeRegistry.register({ ...base, id: "picture", name: { id: "t.picture", defaultMessage: "Picture" }, run: "image" } as Archetype);
  archetypeRegistry.register({
    ...base,
    id: "table",
    name: { id: "t.table", defaultMessage: "Table" },
    run: "assistant",
    prompt: undefined,
  } as Archetype);
  panelRegistry.register({
    id: "assistant",
    title: { id: "t.assistant", defaultMessage: "Assistant" },
    defaultSide: "right",
    defaultWidth: 300,
    defaultOpen: false,
    render: () => null,
  });
  store = startBookStore({ restore: false, storage: new MemoryAutosaveStore() });
  session = startAssistantSession();
});

beforeEach(() => {
  announced = [];
  alerts = [];
  host = {
    dialogs: {
      alert: async (message: string, title: string) => void alerts.push([message, title]),
      confirm: async () => true,
    },
  } as unknown as HostAdapter;
  session.setHost(null);
  session.clear();
  panelLayout.close("assistant");
});

afterEach(() => session.cancel());

const announce = (message: string) => void announced.push(message);
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);

/** A new document (not active) with the given rows, archetype and, unless told otherwise, a source image. */
async function documentWith(archetypeId: string | null, rows: string[] = [], options: { source?: boolean; rotation?: number } = {}) {
  const id = store.addDocument();
  store.fillDocument(
    id,
    rows.map((data, i) => ({ id: `r-${id}-${i}`, type: "text", data })),
  );
  if (options.source !== false) await store.setSourceImage(id, PNG, { mime: "image/png", width: 7, height: 1 });
  for (let turned = 0; turned < (options.rotation ?? 0); turned += 90) store.rotateSourceImage(id, 90);
  store.setArchetype(id, archetypeId);
  return id;
}

function fakeEngine(recognize: (image: ImageBytes, options: { lang: string }) => Promise<{ text: string }>, available = true) {
  const engine = {
    id: "fake",
    name: "Fake OCR",
    isAvailable: async () => available,
    recognize: vi.fn(recognize),
  } satisfies OcrEngine;
  ocrManager.setEngines([engine]);
  return engine;
}

const messages = (): readonly ConversationMessage[] => session.messages.value;
const rowsOf = (id: string) => store.findNodeById(id)!.items.map((r) => r.data);

describe("runArchetype: what is refused before anything runs", () => {
  it("does nothing for a document that does not exist", async () => {
    const active = store.activeDocId.value;
    await runArchetype(host, announce, "doc-missing");
    expect([announced, alerts, store.activeDocId.value, panelLayout.isOpen("assistant")]).toEqual([[], [], active, false]);
  });

  it.each([
    ["no archetype", null, true, "This document has no archetype"],
    ["an archetype that is not registered", "gone", true, "This document has no archetype"],
    ["no source image", "plain-text", false, "This document has no source image"],
  ])("announces %s and leaves the document alone", async (_, archetypeId, source, text) => {
    const id = await documentWith(archetypeId, ["a"], { source });
    const active = store.activeDocId.value;
    await runArchetype(host, announce, id);
    expect(announced).toEqual([text]);
    expect(store.activeDocId.value).toBe(active);
    expect(panelLayout.isOpen("assistant")).toBe(false);
    expect(messages()).toEqual([]);
  });

  it("announces an archetype with nothing to run by its name, after showing the document and the Assistant panel", async () => {
    const id = await documentWith("picture", ["a"]);
    await runArchetype(host, announce, id);
    expect(announced).toEqual(["Picture: nothing to run"]);
    expect(store.activeDocId.value).toBe(id);
    expect(panelLayout.isOpen("assistant")).toBe(true);
    expect(rowsOf(id)).toEqual(["a"]);
  });
});

describe("runArchetype: assistant runs", () => {
  function visionHost(client: ProviderClient): AssistantHost {
    return {
      listProviders: () => [],
      listModels: async () => [],
      loadSettings: async () => ({ chatProvider: "custom", chatModel: "m1" }) as never,
      saveSettings: async () => {},
      hasApiKey: async () => true,
      setApiKey: async () => {},
      getChatProvider: async () => null,
      getVisionProvider: async () => client,
    };
  }

  /** A vision client that records its requests and answers once released. */
  function visionClient() {
    const requests: ChatRequest[] = [];
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    const client: ProviderClient = {
      name: "Fake · vision",
      capabilities: { vision: true, tools: true, reasoning: false },
      async stream(request) {
        requests.push(request);
        await released;
        return { text: "done", toolCalls: [], finishReason: "stop", model: "vision" };
      },
    };
    return { client, requests, release };
  }

  it("without a configured assistant shows an alert titled with the archetype's name and sends nothing", async () => {
    const id = await documentWith("fill-in", ["a"]);
    await runArchetype(host, announce, id);
    expect(alerts).toEqual([["The assistant is not configured (Assistant panel → settings).", "Fill-in exercise"]]);
    expect(announced).toEqual([]);
    expect(messages()).toEqual([]);
    expect(store.activeDocId.value).toBe(id);
  });

  it("sends the prompt with the image forced and the rows, labelled with the archetype's name", async () => {
    const { client, requests, release } = visionClient();
    session.setHost(visionHost(client));
    const id = await documentWith("fill-in", ["first row"]);
    release();
    await runArchetype(host, announce, id);
    const [user] = messages();
    expect(user).toMatchObject({ role: "user", action: "Fill-in exercise", request: { rows: true, image: true, forceImage: true } });
    expect(user!.text).toMatch(/^The attached image is a fill-in exercise \(doplňovačka\)\. Transcribe it with propose_rows/);
    const parts = requests[0]!.messages.at(-1)!.parts;
    expect(parts.some((p) => p.type === "image" && p.mime === "image/png")).toBe(true);
    expect(parts.some((p) => p.type === "text" && p.text.includes("first row"))).toBe(true);
    expect(announced).toEqual([]);
  });

  it("asks an archetype without a prompt to transcribe the image as its English name", async () => {
    const { client, release } = visionClient();
    session.setHost(visionHost(client));
    release();
    await runArchetype(host, announce, await documentWith("table"));
    expect(messages()[0]).toMatchObject({ text: "Transcribe the image as Table.", action: "Table" });
  });

  it("announces the session's refusal while it is still working", async () => {
    const { client, release } = visionClient();
    session.setHost(visionHost(client));
    const id = await documentWith("fill-in");
    const first = runArchetype(host, announce, id);
    await vi.waitFor(() => expect(session.activity.value?.phase).toBe("waiting"));
    await runArchetype(host, announce, id);
    expect(announced).toEqual(["The assistant is still working — stop it first."]);
    release();
    await first;
  });
});

describe("runArchetype: OCR runs", () => {
  it("proposes the recognised paragraphs as an insert at the document's row count, for review", async () => {
    const engine = fakeEngine(async () => ({ text: "Title\n\n  First line \nsecond line.\n\n\nLast\n" }));
    const id = await documentWith("plain-text", ["1", "2", "3", "4", "5"]);
    await runArchetype(host, announce, id);

    expect(engine.recognize).toHaveBeenCalledWith({ bytes: PNG, mime: "image/png" }, { lang: ocrManager.lang.value });
    expect(announced).toEqual(["Running Fake OCR…", "OCR proposed 3 rows — review in the Assistant panel"]);
    expect(alerts).toEqual([]);
    const [user, reply] = messages();
    expect(user).toMatchObject({ role: "user", text: "Plain text (OCR): Fake OCR" });
    expect(reply).toMatchObject({ role: "assistant", text: "", model: "Fake OCR", rowCount: 5, proposalState: "pending" });
    const proposal = reply!.proposal as RowsProposal;
    expect(proposal).toMatchObject({ kind: "rows", summary: "OCR (Fake OCR): 3 rows", docId: id });
    expect(proposal.operations).toMatchObject([
      {
        op: "insert",
        index: 5,
        rows: [
          { type: "heading2", data: "Title" },
          { type: "text", data: "First line second line." },
          { type: "text", data: "Last" },
        ],
      },
    ]);
    expect(panelLayout.isOpen("assistant")).toBe(true);
    // Only applying the proposal changes the document: the rows go to its end.
    expect(rowsOf(id)).toEqual(["1", "2", "3", "4", "5"]);
    session.apply(reply!.id);
    expect(rowsOf(id)).toEqual(["1", "2", "3", "4", "5", "Title", "First line second line.", "Last"]);
  });

  it("counts one row in the singular", async () => {
    fakeEngine(async () => ({ text: "Only one" }));
    await runArchetype(host, announce, await documentWith("plain-text"));
    expect(announced.at(-1)).toBe("OCR proposed 1 row — review in the Assistant panel");
    expect((messages()[1]!.proposal as RowsProposal).summary).toBe("OCR (Fake OCR): 1 row");
  });

  it("announces that OCR found no text when only white space and form feeds come back", async () => {
    fakeEngine(async () => ({ text: " \n\f\n \t\f" }));
    const id = await documentWith("plain-text", ["a"]);
    await runArchetype(host, announce, id);
    expect(announced).toEqual(["Running Fake OCR…", "OCR found no text"]);
    expect(messages()).toEqual([]);
    expect(rowsOf(id)).toEqual(["a"]);
  });

  it("without an available engine shows an alert titled with the archetype's name", async () => {
    const engine = fakeEngine(async () => ({ text: "x" }), false);
    await runArchetype(host, announce, await documentWith("plain-text"));
    expect(alerts).toEqual([
      [
        "No OCR engine is available. Install Tesseract or configure an assistant provider with image support.",
        "Plain text (OCR)",
      ],
    ]);
    expect(engine.recognize).not.toHaveBeenCalled();
    expect(announced).toEqual([]);
  });

  it.each([
    [
      "a program path",
      "/opt/ocr/tesseract",
      "No OCR engine is available: Fake OCR cannot be started from “/opt/ocr/tesseract”. Choose the program in Settings, or configure an assistant provider with image support.",
    ],
    ["an empty path", "", "No OCR engine is available. Install Tesseract or configure an assistant provider with image support."],
  ])("an engine with %s that cannot be found names the path and points to Settings", async (_case, path, message) => {
    const engine = fakeEngine(async () => ({ text: "x" }), false);
    ocrManager.setEngines([{ ...engine, getExecutablePath: () => path }]);
    await runArchetype(host, announce, await documentWith("plain-text"));
    expect(alerts).toEqual([[message, "Plain text (OCR)"]]);
    expect(engine.recognize).not.toHaveBeenCalled();
  });

  it("shows the engine's failure in an alert titled with the engine's name and proposes nothing", async () => {
    fakeEngine(async () => {
      throw new Error("Tesseract failed: no data for xyz");
    });
    const id = await documentWith("plain-text", ["a"]);
    await runArchetype(host, announce, id);
    expect(alerts).toEqual([["Tesseract failed: no data for xyz", "Fake OCR"]]);
    expect(announced).toEqual(["Running Fake OCR…"]);
    expect(messages()).toEqual([]);
    expect(rowsOf(id)).toEqual(["a"]);
  });

  it("turns a rotated source before recognising: an image that cannot be turned fails as the engine's alert", async () => {
    // Without the web view's decoder the turn fails; the stored bytes are never sent sideways.
    const engine = fakeEngine(async () => ({ text: "sideways" }));
    await runArchetype(host, announce, await documentWith("plain-text", [], { rotation: 270 }));
    expect(engine.recognize).not.toHaveBeenCalled();
    expect(alerts).toEqual([["Not a readable image", "Fake OCR"]]);
  });

  it("proposes to the run's document even when the user switched to another one while it recognised", async () => {
    const other = await documentWith(null, ["x", "y"]);
    const id = await documentWith("plain-text", ["a"]);
    fakeEngine(async () => {
      store.setActiveDocument(other);
      return { text: "Recognised" };
    });
    await runArchetype(host, announce, id);
    const reply = messages()[1]!;
    expect(reply).toMatchObject({ rowCount: 1, proposal: { docId: id, operations: [{ op: "insert", index: 1 }] } });
    expect(store.activeDocId.value).toBe(id);
  });

  it("proposes nothing when the document was deleted while it recognised", async () => {
    const id = await documentWith("plain-text", ["a"]);
    fakeEngine(async () => {
      store.deleteDocument(id);
      return { text: "Recognised" };
    });
    await runArchetype(host, announce, id);
    expect(messages()).toEqual([]);
    expect(announced).toEqual(["Running Fake OCR…"]);
  });
});
