import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BookStore, MemoryAutosaveStore, RowSelection, type AutosaveStore, type Row } from "../book";
import type { ChatRequest, ChatResult, ProviderClient } from "../host";
import type { Activity, ConversationMessage } from "./conversation";
import { AssistantSession } from "./session";
import { fakeHost, scriptedClient, type HostParts, type Step } from "./testing";

// ---- the book and the session ----------------------------------------------------------

const ROW_TYPES = [
  { type: "text", displayName: "Text" },
  { type: "latex", displayName: "LaTeX" },
];

let storage: AutosaveStore;
let store: BookStore;
let selection: RowSelection;
let session: AssistantSession;

function rows(...data: string[]): Row[] {
  return data.map((d) => ({ id: `row-${d}`, type: "text", data: d }));
}

function setUp(data: string[] = ["a", "b", "c"]) {
  storage = new MemoryAutosaveStore();
  store = new BookStore({ storage, restore: false });
  store.fillDocument(store.activeNode.id, rows(...data));
  selection = new RowSelection();
  session = new AssistantSession(store, { rowTypes: () => ROW_TYPES, selection });
}

async function withImage() {
  await store.setSourceImage(store.activeNode.id, new Uint8Array([0x89, 0x50, 0x4e, 0x47]), { mime: "image/png", width: 1, height: 1 });
}

const last = (): ConversationMessage => session.messages.value.at(-1)!;
const lastUser = (): ConversationMessage => [...session.messages.value].reverse().find((m) => m.role === "user")!;
const texts = () => store.items.map((r) => r.data);
const requestText = (request: ChatRequest) =>
  request.messages
    .at(-1)!
    .parts.map((p) => (p.type === "text" ? p.text : `<image ${p.mime}>`))
    .join("|");
const stored = async () => (await storage.loadConversation()) as { version: number; messages: ConversationMessage[] } | null;

const insertCall = (index: number, ...data: string[]) => ({
  id: "c1",
  name: "propose_rows",
  args: { summary: "Add rows", operations: [{ op: "insert", index, rows: data.map((d) => ({ type: "text", data: d })) }] },
});

beforeEach(() => setUp());
afterEach(() => {
  vi.useRealTimers();
});

describe("sending", () => {
  it("runs the request through its phases and turns the reply into text, reasoning, usage and a proposal", async () => {
    const client = scriptedClient([
      {
        steps: [
          { type: "reasoning_delta", text: "hmm" },
          { type: "text_delta", text: "Here " },
          { type: "text_delta", text: "you go." },
          { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 40 },
          { type: "usage", usage: { inputTokens: 10, outputTokens: 5 } },
        ],
        result: { text: "Here you go.", reasoning: "hmm", toolCalls: [insertCall(3, "d")], finishReason: "tool_calls", usage: { inputTokens: 1200, outputTokens: 34 } },
      },
    ]);
    session.setHost(fakeHost({ chat: client, settings: { effort: "high", temperature: 0.2 } }));
    selection.selectOne("row-b");
    const phases: (Activity["phase"] | null)[] = [];
    session.activity.subscribe((a) => {
      if (phases.at(-1) !== (a?.phase ?? null)) phases.push(a?.phase ?? null);
    });

    await session.send("Add a row");

    expect(phases).toEqual([null, "preparing", "waiting", "thinking", "answering", "proposing", "validating", null]);
    const [user, reply] = session.messages.value;
    expect(user).toMatchObject({ role: "user", text: "Add a row", attached: { rows: true, selection: 1, image: false, outline: false } });
    expect(reply).toMatchObject({
      role: "assistant",
      text: "Here you go.",
      reasoning: "hmm",
      model: "m1",
      rowCount: 3,
      usage: { inputTokens: 1200, outputTokens: 34 },
      proposalState: "pending",
      proposal: { kind: "rows", summary: "Add rows", docId: store.activeNode.id },
    });
    expect(reply!.id).toMatch(/^m-\d+-\d+$/);
    expect(reply!.durationMs).toBeGreaterThanOrEqual(0);
    expect(session.usageTotal.value).toEqual({ inputTokens: 1200, outputTokens: 34 });

    const request = client.requests[0]!;
    expect(request.system).toContain("- `latex` — LaTeX");
    expect(request.tools!.map((t) => t.name)).toEqual(["propose_rows", "propose_documents", "report_findings"]);
    expect(request).toMatchObject({ maxTokens: 16000, temperature: 0.2 });
    expect(request.effort).toBeUndefined(); // the model does not reason
    expect(requestText(request)).toContain("*[1] text: b");
    expect(requestText(request).endsWith("|Request: Add a row")).toBe(true);
    expect((await stored())!.messages).toHaveLength(2);
  });

  it("refuses without a host and while a request runs, changing nothing", async () => {
    await expect(session.send("x")).rejects.toThrow("Assistant is not configured");
    const client = scriptedClient([{ steps: ["hang"] }]);
    session.setHost(fakeHost({ chat: client }));
    const first = session.send("one");
    await expect(session.send("two")).rejects.toThrow("The assistant is still working — stop it first.");
    session.cancel();
    await first;
    expect(session.messages.value.map((m) => m.text)).toEqual(["one", ""]);
  });

  it("reports a missing provider on an assistant message alone", async () => {
    session.setHost(fakeHost({}));
    await session.send("x");
    expect(session.messages.value).toEqual([expect.objectContaining({ role: "assistant", text: "", error: "No assistant provider is configured." })]);
    expect(session.activity.value).toBeNull();
  });

  it.each<[string, HostParts, boolean]>([
    ["a locked key store", { failChat: new Error("The keyring is locked") }, false],
    ["a failing vision lookup", { failVision: new Error("lookup failed") }, true],
  ])("ends the request after %s while preparing, keeping the text for Retry", async (_, parts, image) => {
    if (image) await withImage();
    session.setHost(fakeHost(parts));
    await session.send("my long question");
    expect(session.activity.value).toBeNull();
    expect(session.abort).toBeNull();
    expect(session.messages.value.map((m) => [m.role, m.text, m.error, m.retryable])).toEqual([
      ["user", "my long question", undefined, undefined],
      ["assistant", "", (parts.failChat ?? parts.failVision)!.message, true],
    ]);
    // The next request can start.
    session.setHost(fakeHost({ chat: scriptedClient([{ result: { text: "ok" } }]) }));
    await session.retry(last().id);
    expect(session.messages.value.map((m) => m.text)).toEqual(["my long question", "ok"]);
  });

  it("reads a tool call written as JSON by a model without function calling", async () => {
    const reply = 'Sure:\n```json\n{"tool": "propose_rows", "arguments": {"summary": "s", "operations": [{"op": "delete", "index": 0}]}}\n```';
    const client = scriptedClient([{ result: { text: reply } }], { tools: false, reasoning: true });
    session.setHost(fakeHost({ chat: client }));
    await session.send("delete the first row");
    const request = client.requests[0]!;
    expect(request.tools).toBeUndefined();
    expect(request.jsonMode).toBe(true);
    expect(request.effort).toBe("medium");
    expect(request.system).toContain("Tool schemas:\n[\n {");
    expect(last()).toMatchObject({ text: "", proposal: { kind: "rows", operations: [{ op: "delete", index: 0, count: 1 }] } });
  });

  it.each<[string, Partial<ChatResult>, Partial<ConversationMessage>]>([
    [
      "an invalid tool call",
      { toolCalls: [{ id: "c", name: "propose_rows", args: { operations: [{ op: "insert", index: 9, rows: [] }] } }] },
      { error: "Invalid proposal: operations[0]: insert index 9 beyond row count 3", proposalState: "invalid" },
    ],
    ["a refusal", { finishReason: "refusal" }, { error: "The model refused to answer." }],
    ["a provider error", { finishReason: "error" }, { error: "HTTP 500", retryable: true }],
  ])("shows %s on the message", async (_, result, expected) => {
    const steps: Step[] = result.finishReason === "error" ? [{ type: "error", message: "HTTP 500", retryable: true }] : [];
    session.setHost(fakeHost({ chat: scriptedClient([{ steps, result }]) }));
    await session.send("x");
    expect(last()).toMatchObject(expected);
    expect(last().proposal).toBeUndefined();
  });
});

describe("images", () => {
  it("sends the source image to the vision client", async () => {
    await withImage();
    const vision = scriptedClient([{}], { vision: true }, "Fake · eyes");
    session.setHost(fakeHost({ chat: scriptedClient([{}]), vision }));
    await session.send("what is this?");
    expect(requestText(vision.requests[0]!)).toContain("The attached image is the scanned source of the current document.|<image image/png>|Request:");
    expect(lastUser().attached!.image).toBe(true);
  });

  it("drops the image for a chat model without vision, with a note; a forced image fails instead", async () => {
    await withImage();
    const chat = scriptedClient([{}]);
    session.setHost(fakeHost({ chat }));
    await session.send("typed");
    expect(requestText(chat.requests[0]!)).not.toContain("<image");
    expect(lastUser()).toMatchObject({ note: "Image not sent — the chat model cannot read images.", attached: { image: false } });

    await session.send("Transcribe", { forceImage: true, action: "Transcribe image" });
    expect(chat.requests).toHaveLength(1);
    expect(last()).toMatchObject({ error: "No provider with image support is configured." });
  });

  it("sends the source image upright, turned by its display rotation", async () => {
    const turned: [number[], string, number][] = [];
    session = new AssistantSession(store, {
      rowTypes: () => ROW_TYPES,
      selection,
      upright: async (image, rotation) => {
        turned.push([[...image.bytes], image.mime, rotation]);
        return { bytes: new Uint8Array([0xff, 0xd8]), mime: "image/jpeg" };
      },
    });
    await withImage();
    store.rotateSourceImage(store.activeNode.id, 90);
    const vision = scriptedClient([{}], { vision: true });
    session.setHost(fakeHost({ chat: scriptedClient([{}]), vision }));
    await session.send("what is this?");
    expect(turned).toEqual([[[0x89, 0x50, 0x4e, 0x47], "image/png", 90]]);
    const image = vision.requests[0]!.messages.at(-1)!.parts.find((p) => p.type === "image");
    expect(image).toEqual({ type: "image", mime: "image/jpeg", data: new Uint8Array([0xff, 0xd8]) });
  });

  it("sends no image when the image option is off", async () => {
    await withImage();
    const vision = scriptedClient([{}], { vision: true });
    const chat = scriptedClient([{}]);
    session.setHost(fakeHost({ chat, vision }));
    session.setContextOption("image", false);
    await session.send("x");
    expect(chat.requests).toHaveLength(1);
    expect(vision.requests).toHaveLength(0);
  });
});

describe("timeout and stop", () => {
  beforeEach(() => vi.useFakeTimers());

  it("fails after 90 s without any event, naming the client, and offers retry", async () => {
    const client = scriptedClient([{ steps: [{ type: "text_delta", text: "Hel" }, "hang"] }]);
    session.setHost(fakeHost({ chat: client }));
    const sending = session.send("x");
    await vi.advanceTimersByTimeAsync(89_999);
    expect(session.activity.value?.phase).toBe("answering");
    await vi.advanceTimersByTimeAsync(1);
    await sending;
    expect(client.signals[0]!.aborted).toBe(true);
    expect(last()).toMatchObject({ text: "Hel", error: "No response from Fake · m1 for 90 s.", retryable: true });
    expect(session.activity.value).toBeNull();
  });

  it("does not cut off a provider that keeps sending reasoning for five minutes", async () => {
    const steps: Step[] = [];
    for (let i = 0; i < 10; i++) steps.push({ wait: 30_000 }, { type: "reasoning_delta", text: "." });
    session.setHost(fakeHost({ chat: scriptedClient([{ steps, result: { text: "done" } }]) }));
    const sending = session.send("x");
    await vi.advanceTimersByTimeAsync(300_000);
    await sending;
    expect(last()).toMatchObject({ text: "done", reasoning: ".........." });
    expect(last().error).toBeUndefined();
  });

  it("stops at the user's request, keeping the partial text and no proposal", async () => {
    const steps: Step[] = [{ type: "text_delta", text: "Partial" }, { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 12 }, "hang"];
    session.setHost(fakeHost({ chat: scriptedClient([{ steps, result: { toolCalls: [insertCall(0, "x")] } }]) }));
    const sending = session.send("x");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(session.activity.value).toMatchObject({ phase: "proposing", toolName: "propose_rows", argsChars: 12 });
    session.cancel();
    await sending;
    expect(last()).toMatchObject({ text: "Partial", cancelled: true });
    expect(last().proposal).toBeUndefined();
    expect(last().error).toBeUndefined();
    expect(session.activity.value).toBeNull();
  });
});

it("ends a request whose client ignores the stop signal", async () => {
  const deaf: ProviderClient = { name: "Deaf · m", capabilities: { vision: false, tools: true, reasoning: false }, stream: () => new Promise(() => {}) };
  session.setHost(fakeHost({ chat: deaf }));
  const sending = session.send("x");
  await vi.waitFor(() => expect(session.activity.value?.phase).toBe("waiting"));
  session.cancel();
  await sending;
  expect(last().cancelled).toBe(true);
  expect(session.activity.value).toBeNull();
});

describe("history", () => {
  function message(i: number, fields: Partial<ConversationMessage> = {}): ConversationMessage {
    return { id: `m-${i}`, role: i % 2 ? "assistant" : "user", text: `t${i}`, createdAt: i, ...fields };
  }

  it("sends at most the 12 messages before the new one, skipping failures without text and blank ones", async () => {
    const earlier = Array.from({ length: 20 }, (_, i) => message(i));
    earlier[17] = message(17, { text: "", error: "HTTP 500" }); // skipped before counting
    earlier[9] = message(9, { text: "  " }); // counted, then dropped
    earlier[19] = message(19, {
      text: "Done.",
      proposal: { kind: "rows", summary: "Fix typos", operations: [] },
      proposalState: "applied",
    });
    session.messages.value = earlier;
    const client = scriptedClient([{}]);
    session.setHost(fakeHost({ chat: client }));
    await session.send("next");
    const history = client.requests[0]!.messages.slice(0, -1).map((m) => `${m.role}:${(m.parts[0] as { text: string }).text}`);
    expect(history).toEqual([
      "assistant:t7",
      "user:t8",
      "user:t10",
      "assistant:t11",
      "user:t12",
      "assistant:t13",
      "user:t14",
      "assistant:t15",
      "user:t16",
      "user:t18",
      "assistant:Done.\n[rows proposal: Fix typos — applied]",
    ]);
  });
});

describe("retry and continue", () => {
  it("retries a failed reply with the same text and options", async () => {
    await withImage();
    const vision = scriptedClient([{ steps: [{ type: "error", message: "HTTP 503", retryable: true }], result: { finishReason: "error" } }, { result: { text: "fine" } }], {
      vision: true,
    });
    session.setHost(fakeHost({ chat: scriptedClient([{}]), vision }));
    session.setContextOption("outline", true);
    await session.send("look", { rows: false });
    session.setContextOption("outline", false);
    session.setContextOption("image", false);
    await session.retry(last().id);
    expect(session.messages.value.map((m) => m.text)).toEqual(["look", "fine"]);
    expect(lastUser().attached).toEqual({ rows: false, selection: 0, image: true, outline: true });
    expect(requestText(vision.requests[1]!)).toBe(requestText(vision.requests[0]!));
  });

  it("keeps the messages when a retry is refused", async () => {
    session.setHost(fakeHost({ chat: scriptedClient([{ steps: [{ type: "error", message: "x", retryable: true }] }, { steps: ["hang"] }]) }));
    await session.send("first");
    const failed = last().id;
    const running = session.send("second");
    await expect(session.retry(failed)).rejects.toThrow("still working");
    expect(session.messages.value.map((m) => m.text)).toEqual(["first", "", "second", ""]);
    session.cancel();
    await running;
  });

  it("applies the rows salvaged from a cut-off reply, then asks for the rest at the new row count", async () => {
    const raw = JSON.stringify(insertCall(3, "d", "e", "f").args);
    const cut = raw.slice(0, raw.indexOf('"f"'));
    const client = scriptedClient([
      { result: { finishReason: "length", partialToolCalls: [{ name: "propose_rows", rawArgs: cut }] } },
      { result: { toolCalls: [insertCall(5, "f")] } },
    ]);
    session.setHost(fakeHost({ chat: client }));
    await session.send("transcribe", { action: "Transcribe image", rows: false });
    const cutOff = last();
    expect(cutOff).toMatchObject({
      truncated: true,
      proposalState: "pending",
      note: "The answer was cut off by the token limit; 2 rows were recovered. Apply them, then press Continue for the rest.",
    });

    const announcement = await session.continueAnswer(cutOff.id);
    expect(announcement).toBe("Applied: Add rows (undo with Ctrl+Z)");
    expect(texts()).toEqual(["a", "b", "c", "d", "e"]);
    expect(session.messages.value.find((m) => m.id === cutOff.id)).not.toHaveProperty("truncated");
    expect(lastUser()).toMatchObject({ action: "Continue", attached: { rows: true } });
    expect(requestText(client.requests[1]!)).toContain(
      "Request: Your previous answer was cut off by the token limit. The rows you managed to propose have been applied; the document now has 5 rows (see the context). Continue exactly where you stopped: propose only the remaining content with propose_rows, inserting at index 5. Do not repeat rows that are already in the document.",
    );
  });

  it("sends nothing when the salvaged rows no longer apply", async () => {
    const raw = JSON.stringify({ summary: "s", operations: [{ op: "replace", index: 0, count: 1, rows: [{ type: "text", data: "A" }] }, { op: "insert" }] });
    const client = scriptedClient([{ result: { finishReason: "length", partialToolCalls: [{ name: "propose_rows", rawArgs: raw.slice(0, -20) }] } }]);
    session.setHost(fakeHost({ chat: client }));
    await session.send("x");
    store.setRowData("row-a", "edited");
    expect(await session.continueAnswer(last().id)).toBeNull();
    expect(client.requests).toHaveLength(1);
    expect(last()).toMatchObject({ proposalState: "invalid", error: "Row 0 was edited since the proposal. Ask again." });
  });

  it("notes a cut-off reply without anything to salvage", async () => {
    session.setHost(fakeHost({ chat: scriptedClient([{ result: { text: "Long answ", finishReason: "length" } }]) }));
    await session.send("x");
    expect(last()).toMatchObject({ truncated: true, note: "The answer was cut off by the token limit. Press Continue to get the rest." });
  });
});

describe("applying proposals", () => {
  async function proposeWith(call: { name: string; args: unknown }) {
    session.setHost(fakeHost({ chat: scriptedClient([{ result: { toolCalls: [{ id: "c", ...call } as never] } }]) }));
    await session.send("x");
    return last().id;
  }

  it("applies rows to the document they were made for, as one undo step, even after switching documents", async () => {
    const id = await proposeWith(insertCall(1, "x"));
    const first = store.activeNode.id;
    const other = store.addDocument("Other");
    store.setActiveDocument(other);
    expect(session.apply(id)).toBe("Applied: Add rows (undo with Ctrl+Z)");
    expect(store.activeNode.id).toBe(first);
    expect(texts()).toEqual(["a", "x", "b", "c"]);
    expect(store.findNodeById(other)!.items).toEqual([]);
    expect(last().proposalState).toBe("applied");
    expect(session.apply(id)).toBeNull(); // only once
    store.undo();
    expect(texts()).toEqual(["a", "b", "c"]);
  });

  it("refuses a proposal whose document is gone", async () => {
    const id = await proposeWith(insertCall(0, "x"));
    const gone = store.activeNode.id;
    store.addDocument("Other");
    store.deleteDocument(gone);
    expect(session.apply(id)).toBeNull();
    expect(last()).toMatchObject({ proposalState: "invalid", error: "The document this proposal was made for no longer exists." });
    expect(store.activeNode.items).toEqual([]);
  });

  it("counts changes when the summary is empty, and refuses a changed document without snapshots", async () => {
    const id = await proposeWith({ name: "propose_rows", args: { operations: [] } });
    expect(session.apply(id)).toBe("Applied: 0 changes (undo with Ctrl+Z)");
    const next = await proposeWith({ name: "propose_rows", args: { operations: [] } });
    store.commitTrailingRow();
    expect(session.apply(next)).toBeNull();
    expect(last().error).toBe("The document changed since the proposal (4 rows now, 3 then). Ask again.");
  });

  it("creates proposed documents on the book history, below the document they were proposed for", async () => {
    const id = await proposeWith({
      name: "propose_documents",
      args: { summary: "", placement: "children", documents: [{ name: "N1", rows: [{ type: "text", data: "r" }] }, { name: "N2" }] },
    });
    const anchor = store.activeNode;
    store.setActiveDocument(store.addDocument("Other")); // they still go below the document they were proposed for
    expect(session.apply(id)).toBe("Created 2 documents (undo with Ctrl+Z)");
    expect(anchor.children.map((d) => [d.name, d.items.map((r) => r.data)])).toEqual([
      ["N1", ["r"]],
      ["N2", []],
    ]);
    store.undo();
    expect(anchor.children).toEqual([]);
  });

  it("discards only pending proposals and saves", async () => {
    const id = await proposeWith(insertCall(0, "x"));
    session.discard(id);
    expect(last().proposalState).toBe("discarded");
    expect(session.apply(id)).toBeNull();
    await session.saving;
    expect((await stored())!.messages.at(-1)!.proposalState).toBe("discarded");
  });

  it("asks for fixes of findings that call for them, then marks them done", async () => {
    const id = await proposeWith({
      name: "report_findings",
      args: {
        summary: "2 problems",
        findings: [
          { index: 1, severity: "error", message: "Typo", suggestion: "bb" },
          { index: null, severity: "info", message: "Looks fine otherwise" },
          { index: null, severity: "warning", message: "Missing title" },
        ],
      },
    });
    const client = scriptedClient([{}]);
    session.setHost(fakeHost({ chat: client }));
    await session.fixFindings(id);
    expect(requestText(client.requests[0]!).split("|Request: ")[1]).toBe(
      "Fix the problems listed below in the rows of the current document using propose_rows. Use replace operations only for rows that actually change; leave everything else untouched.\n\nFindings:\n- [1] Typo → bb\n- [doc] Missing title",
    );
    expect(lastUser().action).toBe("Fix findings");
    expect(session.messages.value.find((m) => m.id === id)!.proposalState).toBe("applied");
  });

  it("takes a local proposal without a request, and applies it at the end of the document", async () => {
    session.pushLocalProposal("OCR: Tesseract", "propose_rows", insertCall(3, "p1", "p2").args, "Tesseract");
    expect(session.messages.value.map((m) => [m.role, m.text, m.model])).toEqual([
      ["user", "OCR: Tesseract", undefined],
      ["assistant", "", "Tesseract"],
    ]);
    expect(last()).toMatchObject({ rowCount: 3, proposalState: "pending" });
    store.commitTrailingRow(); // the user adds a row meanwhile: the insert still goes after "c"
    expect(session.apply(last().id)).toBe("Applied: Add rows (undo with Ctrl+Z)");
    expect(texts()).toEqual(["a", "b", "c", "p1", "p2", ""]);
  });
});

describe("saving and restoring", () => {
  it("restores the conversation with the book after a restart, and only into an empty conversation", async () => {
    session.setHost(fakeHost({ chat: scriptedClient([{ result: { text: "hello", toolCalls: [insertCall(0, "x")] } }]) }));
    await session.send("hi");
    store.markSkeletonDirty();
    await store.flush();
    await session.saving;

    const restarted = new BookStore({ storage, restore: true });
    const again = new AssistantSession(restarted, { rowTypes: () => ROW_TYPES, selection });
    await restarted.ready;
    await vi.waitFor(() => expect(again.messages.value.map((m) => m.text)).toEqual(["hi", "hello"]));
    // Row ids are new after a restart, so the stored insert finds no neighbours.
    expect(again.apply(again.messages.value[1]!.id)).toBeNull();
    expect(again.messages.value[1]!.error).toBe("The rows around insert position 0 were deleted since the proposal. Ask again.");

    // A message added before the restore settles wins over the stored conversation.
    const reads = vi.spyOn(storage, "loadConversation");
    const busy = new BookStore({ storage, restore: true });
    const early = new AssistantSession(busy, { rowTypes: () => ROW_TYPES, selection });
    await busy.ready;
    expect(reads).toHaveBeenCalledOnce(); // the stored conversation is on its way
    early.pushLocalProposal("early", "propose_rows", { operations: [] }, "m");
    // The session weighs what was read as soon as the read answers, before this await resumes.
    await reads.mock.results[0]!.value;
    expect(early.messages.value.map((m) => m.text)).toEqual(["early", ""]);
  });

  it("reads a damaged stored conversation without failing", async () => {
    const damaged = {
      version: 1,
      messages: [
        null,
        { id: "m-1", role: "user", text: 5 },
        { id: "m-2", role: "robot", text: "x" },
        { id: "m-3", role: "assistant", text: "ok", proposal: { kind: "rows", operations: [{ op: "insert", index: -1 }] }, usage: { inputTokens: "9" } },
      ],
    };
    await storage.saveConversation(damaged);
    const again = new AssistantSession(store, { rowTypes: () => ROW_TYPES, selection });
    await vi.waitFor(() => expect(again.messages.value).toHaveLength(2));
    expect(again.messages.value[0]).toEqual({ id: "m-1", role: "user", text: "", createdAt: 0 });
    expect(again.messages.value[1]).toEqual({ id: "m-3", role: "assistant", text: "ok", createdAt: 0, proposalState: "invalid" });
  });

  it("empties the conversation and stops the request when another book is loaded; clear deletes the stored one", async () => {
    const client = scriptedClient([{ steps: [{ type: "text_delta", text: "x" }, "hang"] }]);
    session.setHost(fakeHost({ chat: client }));
    const running = session.send("x");
    await vi.waitFor(() => expect(session.activity.value?.phase).toBe("answering"));
    await store.newDocument();
    await running;
    expect(client.signals[0]!.aborted).toBe(true);
    expect(session.messages.value).toEqual([]);

    session.pushLocalProposal("t", "propose_rows", insertCall(0, "x").args, "m");
    await session.saving;
    expect(await stored()).not.toBeNull();
    session.clear();
    await session.saving;
    expect(await stored()).toBeNull();
    expect(session.messages.value).toEqual([]);
  });
});
