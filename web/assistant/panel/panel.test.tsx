// @vitest-environment happy-dom
import { signal } from "@preact/signals";
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { BookStore, MemoryAutosaveStore, RowSelection, type Row } from "../../book";
import type { AssistantHost } from "../../host";
import { localeSetting } from "../../i18n";
import { panelLayout } from "../../panels";
import { fakeHost as fakeAdapter } from "../../panels/testing";
import type { ConversationMessage } from "../conversation";
import { AssistantSession } from "../session";
import { AssistantSettingsDialog } from "../settings/AssistantSettingsDialog";
import { fakeHost, scriptedClient, type HostParts, type Script } from "../testing";
import { AssistantPanel, type PanelMemory } from "./AssistantPanel";
import { isSendKey } from "./composerActions";
import { findingRow } from "./jump";
import { bringAssistantPanelForward } from "./showing";
import { TextLines } from "./TextLines";
import { ProposalView } from "./ProposalView";
import { activityText, compactCount, replyAnnouncement } from "./texts";

const ROW_TYPES = [
  { type: "text", displayName: "Text" },
  { type: "heading1", displayName: "Heading 1" },
];

let root: HTMLElement;
let said: string[];
let store: BookStore;
let session: AssistantSession;
let memory: PanelMemory;

beforeAll(() => localeSetting.set("en"));
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  said = [];
  store = new BookStore({ storage: new MemoryAutosaveStore(), restore: false });
  store.fillDocument(store.activeNode.id, rows("a", "b", "c"));
  session = new AssistantSession(store, { rowTypes: () => ROW_TYPES, selection: new RowSelection() });
  memory = { draft: signal(""), startedUp: true, settingsOpenedOnce: false };
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.restoreAllMocks();
});

function rows(...data: string[]): Row[] {
  return data.map((d) => ({ id: `row-${d}`, type: "text", data: d }));
}

const settle = () => act(async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
});

async function mount(assistant: AssistantHost | undefined) {
  const host = { ...fakeAdapter(), ...(assistant ? { assistant } : {}) };
  act(() => render(<AssistantPanel host={host} announce={(m) => said.push(m)} session={session} memory={memory} />, root));
  await settle();
}

const $ = <T extends Element = HTMLElement>(css: string) => root.querySelector<T>(css);
const buttonNamed = (text: string) => [...root.querySelectorAll("button")].find((b) => b.textContent === text || b.getAttribute("aria-label") === text)!;
const box = () => $<HTMLTextAreaElement>(".assistant__input")!;
const typeInto = (el: HTMLTextAreaElement, text: string) =>
  act(() => {
    el.value = text;
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const key = (el: Element, k: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init });
  act(() => {
    el.dispatchEvent(event);
  });
  return event;
};
const click = (el: Element) => act(() => (el as HTMLElement).click());
const settingsDialog = () => document.querySelector("dialog.assistant-settings");
const replyWith = (script: Script) => fakeHost({ chat: scriptedClient([script]) });

const insertCall = { id: "c1", name: "propose_rows", args: { summary: "Add rows", operations: [{ op: "insert", index: 3, rows: [{ type: "text", data: "d" }] }] } };

describe("assistant panel", () => {
  it("without a configured provider says so, disables the controls and opens the settings once by itself", async () => {
    memory.startedUp = false;
    await mount(fakeHost({ chat: null }));
    expect(settingsDialog()).toBeNull(); // not over the editor as the window opens
    act(() => render(null, root));
    memory.startedUp = true;

    await mount(fakeHost({ chat: null }));
    expect($(".assistant__notice")!.textContent).toBe("No provider configured. Open settings to choose a provider and enter an API key.");
    expect([...root.querySelectorAll<HTMLButtonElement>(".assistant__quick")].every((b) => b.disabled)).toBe(true);
    expect(box().disabled).toBe(true);
    expect(box().placeholder).toBe("Configure a provider first");
    expect(buttonNamed("Send").disabled).toBe(true);
    expect(settingsDialog()).not.toBeNull();

    click(document.querySelector(".print-dialog__actions .print-dialog__btn--cancel")!);
    await settle();
    expect(settingsDialog()).toBeNull();
    act(() => render(null, root));
    await mount(fakeHost({ chat: null }));
    expect(settingsDialog()).toBeNull();
    click(buttonNamed("Open settings"));
    expect(settingsDialog()).not.toBeNull();
  });

  it("opens the settings by itself when the user shows the panel, not when the program brings it forward", async () => {
    bringAssistantPanelForward();
    await mount(fakeHost({ chat: null }));
    expect($(".assistant__notice")!.textContent).toContain("No provider configured.");
    expect(settingsDialog()).toBeNull();
    act(() => render(null, root));
    await mount(fakeHost({ chat: null }));
    expect(settingsDialog()).not.toBeNull();
  });

  it("leaves no mark for a later showing when the program brings forward a panel already on screen", async () => {
    memory.startedUp = false;
    await mount(fakeHost({ chat: null }));
    bringAssistantPanelForward();
    act(() => render(null, root));
    memory.startedUp = true;
    await mount(fakeHost({ chat: null }));
    expect(settingsDialog()).not.toBeNull();
  });

  it("looks for a provider again when the settings were saved elsewhere (the application's Settings dialog)", async () => {
    memory.settingsOpenedOnce = true;
    const parts: HostParts = { chat: null };
    const assistant = fakeHost(parts);
    await mount(assistant);
    expect($(".assistant__notice")!.textContent).toContain("No provider configured.");
    parts.chat = scriptedClient([{}]);
    const elsewhere = document.createElement("div");
    document.body.appendChild(elsewhere);
    act(() => render(<AssistantSettingsDialog host={assistant} onClose={() => {}} />, elsewhere));
    await settle();
    act(() => void settingsDialog()!.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
    await settle();
    await settle();
    expect($(".assistant__notice")).toBeNull();
    expect(box().disabled).toBe(false);
    act(() => render(null, elsewhere));
    elsewhere.remove();
  });

  it("for a host without an assistant shows only that, with nothing to press or type", async () => {
    await mount(undefined);
    expect($(".assistant__messages")!.textContent).toBe("This build has no assistant provider.");
    expect(buttonNamed("Assistant settings").disabled).toBe(true);
    expect(box().disabled).toBe(true);
    expect(settingsDialog()).toBeNull();
  });

  it("sends on Enter but not Shift+Enter, sends nothing while busy, and Stop keeps the partial answer", async () => {
    await mount(replyWith({ steps: [{ type: "text_delta", text: "Part" }, "hang"] }));
    expect($(".assistant__intro")).not.toBeNull();
    typeInto(box(), "  Hello\n");
    expect(key(box(), "Enter", { shiftKey: true }).defaultPrevented).toBe(false);
    expect(session.messages.value).toEqual([]);
    expect(key(box(), "Enter").defaultPrevented).toBe(true);
    await settle();
    expect(box().value).toBe("");
    expect(session.messages.value.map((m) => m.text)).toEqual(["Hello", "Part"]);
    expect($(".assistant__activity")!.textContent).toContain("Writing the answer…");

    typeInto(box(), "Second");
    key(box(), "Enter");
    await settle();
    expect(box().value).toBe("Second");
    expect(session.messages.value).toHaveLength(2);

    click(buttonNamed("Stop"));
    await settle();
    expect($(".assistant__activity")).toBeNull();
    expect($(".assistant__stopped")!.textContent).toBe("Stopped — partial answer kept");
    // The reply began in the same moment as the wait, so only the later phase was spoken.
    expect(said).toEqual(["Preparing the request…", "Writing the answer…", "Assistant stopped"]);
  });

  it("shows everything the model wrote as text, never as markup", async () => {
    const evil = '<img src=x onerror="alert(1)">';
    await mount(
      replyWith({
        steps: [{ type: "error", message: `HTTP 500: ${evil}`, retryable: true }],
        result: {
          text: `Hi ${evil}`,
          reasoning: `<b>${evil}</b>`,
          finishReason: "tool_calls",
          toolCalls: [{ ...insertCall, args: { summary: evil, operations: [{ op: "insert", index: 0, rows: [{ type: "text", data: evil, comment: evil }] }] } }],
        },
      }),
    );
    typeInto(box(), evil);
    key(box(), "Enter");
    await settle();
    click($(".assistant__thinking-toggle")!);
    const messages = $(".assistant__messages")!;
    expect(messages.querySelector("img, b, script")).toBeNull();
    for (const css of [".assistant__msg--user .assistant__text", ".assistant__msg--assistant .assistant__text", ".assistant__reasoning", ".proposal__summary", ".proposal__row--new", ".assistant__error"]) {
      expect(messages.querySelector(css)!.textContent, css).toContain(evil);
    }
  });

  it("applies a proposal as one step, announces it and keeps the focus on the proposal", async () => {
    await mount(replyWith({ result: { text: "", finishReason: "tool_calls", toolCalls: [insertCall] } }));
    typeInto(box(), "Add");
    key(box(), "Enter");
    await settle();
    expect(said.at(-1)).toBe("Assistant proposed: Add rows. Review and apply below.");
    $<HTMLButtonElement>(".proposal__btn--apply")!.focus();
    click($(".proposal__btn--apply")!);
    await settle();
    expect(store.items.map((r) => r.data)).toEqual(["a", "b", "c", "d"]);
    expect(said.at(-1)).toBe("Applied: Add rows (undo with Ctrl+Z)");
    expect($(".proposal")!.className).toBe("proposal proposal--applied");
    expect($(".proposal__status")!.textContent).toBe("Applied · undo with Ctrl+Z");
    expect(document.activeElement).toBe($(".proposal"));
    store.undo();
    expect(store.items.map((r) => r.data)).toEqual(["a", "b", "c"]);
  });

  it("announces why a proposal no longer applies", async () => {
    const call = { ...insertCall, args: { summary: "Fix b", operations: [{ op: "replace", index: 1, rows: [{ type: "text", data: "B" }] }] } };
    await mount(replyWith({ result: { text: "", finishReason: "tool_calls", toolCalls: [call] } }));
    typeInto(box(), "Fix");
    key(box(), "Enter");
    await settle();
    store.items[1]!.data = "b edited";
    click($(".proposal__btn--apply")!);
    await settle();
    expect(said.at(-1)).toBe("Row 1 was edited since the proposal. Ask again.");
    expect($(".proposal__status--error")!.textContent).toBe("Not applicable");
  });

  it("a quick action that needs a source image sends nothing without one and opens the Source panel", async () => {
    const open = vi.spyOn(panelLayout, "open");
    const client = scriptedClient([{}]);
    await mount(fakeHost({ chat: client }));
    const transcribe = buttonNamed("Transcribe image");
    expect(transcribe.title).toBe("Transcribe image — needs a source image");
    click(transcribe);
    await settle();
    expect(client.requests).toEqual([]);
    expect(said).toEqual(["This action needs a source image — add one in the Source panel."]);
    expect(open).toHaveBeenCalledWith("source");
    expect(buttonNamed("Transcribe the exercise from the image (needs image)").title).toBe("Needs a source image");
  });

  it("shows the tokens of the conversation in short and in full", async () => {
    const reply = (inputTokens: number, outputTokens: number): ConversationMessage => ({
      id: `m-${inputTokens}`,
      role: "assistant",
      text: "ok",
      createdAt: 0,
      model: "m1",
      usage: { inputTokens, outputTokens },
      durationMs: 1234,
    });
    session.messages.value = [reply(1000, 200), reply(500, 50)];
    await mount(fakeHost({ chat: scriptedClient([{}]) }));
    const usage = $(".assistant__usage")!;
    expect(usage.textContent).toBe("Σ 1.5k→250");
    expect(usage.title).toBe("Tokens used by this conversation: 1,500 sent, 250 received");
    expect($(".assistant__meta")!.textContent).toBe("m1 · 1,000→200 tokens · 1.2 s");
  });
});

describe("proposal view", () => {
  const message = (proposal: ConversationMessage["proposal"], proposalState?: ConversationMessage["proposalState"]): ConversationMessage => ({
    id: "m-1",
    role: "assistant",
    text: "",
    createdAt: 0,
    proposal,
    ...(proposalState ? { proposalState } : {}),
  });
  const current: Row[] = [
    { id: "r0", type: "heading1", data: "Title" },
    { id: "r1", type: "text", data: "one" },
  ];
  function show(m: ConversationMessage, busy = false) {
    act(() =>
      render(
        <ProposalView message={m} currentRows={() => current} busy={busy} onApply={() => {}} onDiscard={() => {}} onFix={() => {}} onJump={() => {}} />,
        root,
      ),
    );
    return {
      items: [...root.querySelectorAll(".proposal__op, .proposal__doc, .proposal__finding")].map((li) => li.textContent),
      buttons: [...root.querySelectorAll("button:not(.proposal__jump)")].map((b) => b.textContent),
      status: root.querySelector(".proposal__status")?.textContent ?? null,
    };
  }

  it("lists row operations with the old rows typed as they are now and the new rows", () => {
    const view = show(
      message({
        kind: "rows",
        summary: "S",
        operations: [
          { op: "replace", index: 0, count: 1, rows: [{ type: "heading1", data: "" }], targets: [{ id: "r0", data: "Old title" }] },
          { op: "delete", index: 1, count: 1, targets: [{ id: "gone", data: "x" }] },
          { op: "insert", index: 2, rows: [{ type: "text", data: "a", comment: "c" }, { type: "text", data: "b" }] },
          { op: "delete", index: 0, count: 2 },
        ],
      }),
    );
    expect(view.items).toEqual([
      "Replace 1 row from 0 with 1heading1 Old titleheading1 (empty)",
      "Delete 1 row from 1 x",
      "Insert 2 rows at 2text a // ctext b",
      "Delete 2 rows from 0heading1 Titletext one",
    ]);
    expect(root.querySelector(".proposal__row--new em")!.textContent).toBe("(empty)");
    expect(view.buttons).toEqual(["Apply", "Discard"]);
  });

  it("lists at most six rows of a proposed document", () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ type: "text", data: `r${i}` }));
    const view = show(message({ kind: "documents", summary: "", placement: "children", documents: [{ name: "Cvičení", rows: many }] }));
    expect(root.querySelector(".proposal__doc-title")!.textContent).toBe("Sub-document: Cvičení (8 rows)");
    expect(root.querySelectorAll(".proposal__doc .proposal__row")).toHaveLength(6);
    expect(root.querySelector(".proposal__more")!.textContent).toBe("… and 2 more");
    expect(view.buttons).toEqual(["Apply", "Discard"]);
  });

  it.each<[string, ConversationMessage["proposal"], string[]]>([
    ["only information", { kind: "findings", summary: "", findings: [{ index: 0, severity: "info", message: "fine" }] }, ["Dismiss"]],
    [
      "a warning",
      { kind: "findings", summary: "", findings: [{ index: null, severity: "warning", message: "w" }, { index: 1, severity: "info", message: "i", suggestion: "x" }] },
      ["Fix these", "Dismiss"],
    ],
    ["no findings", { kind: "findings", summary: "", findings: [] }, ["Dismiss"]],
  ])("findings with %s offer %j", (_, proposal, buttons) => {
    expect(show(message(proposal)).buttons).toEqual(buttons);
  });

  it("marks findings by severity and links row findings", () => {
    const view = show(
      message({ kind: "findings", summary: "", findings: [{ index: 1, severity: "error", message: "typo", suggestion: "one!" }, { index: null, severity: "warning", message: "w" }] }),
      true,
    );
    expect(view.items).toEqual(["[1] typo→ one!", "[doc] w"]);
    expect([...root.querySelectorAll(".proposal__finding")].map((f) => f.className)).toEqual([
      "proposal__finding proposal__finding--error",
      "proposal__finding proposal__finding--warning",
    ]);
    expect(root.querySelector<HTMLButtonElement>(".proposal__btn")!.disabled).toBe(true);
    expect(show(message({ kind: "findings", summary: "", findings: [] })).items).toEqual([]);
    expect(root.querySelector(".proposal__none")!.textContent).toBe("No problems found.");
  });

  it.each<[ConversationMessage["proposalState"], string, string | null]>([
    ["applied", "rows", "Applied · undo with Ctrl+Z"],
    ["applied", "findings", null],
    ["discarded", "rows", "Discarded"],
    ["invalid", "rows", "Not applicable"],
  ])("in state %s a %s proposal says %j", (state, kind, status) => {
    const proposal = kind === "rows" ? { kind: "rows" as const, summary: "", operations: [] } : { kind: "findings" as const, summary: "", findings: [] };
    const view = show(message(proposal, state));
    expect([view.status, view.buttons]).toEqual([status, []]);
    expect(root.querySelector("section")!.className).toBe(`proposal proposal--${state}`);
  });
});

describe("panel texts and keys", () => {
  it.each([
    [999, "999"],
    [1000, "1.0k"],
    [1234, "1.2k"],
    [15_500, "15.5k"],
  ])("compact count of %d is %s", (n, text) => expect(compactCount(n)).toBe(text));

  it.each<[Parameters<typeof activityText>[0], string]>([
    [{ phase: "preparing", startedAt: 0, model: "", reasoningChars: 0, argsChars: 0 }, "Preparing the request…"],
    [{ phase: "waiting", startedAt: 0, model: "", reasoningChars: 0, argsChars: 0 }, "Waiting for the model…"],
    [{ phase: "thinking", startedAt: 0, model: "m", reasoningChars: 2048, argsChars: 0 }, "Thinking… (2.0k chars)"],
    [{ phase: "proposing", startedAt: 0, model: "m", reasoningChars: 0, argsChars: 40, toolName: "report_findings" }, "Writing findings… (40 chars)"],
    [{ phase: "proposing", startedAt: 0, model: "m", reasoningChars: 0, argsChars: 40 }, "Writing a proposal… (40 chars)"],
    [{ phase: "validating", startedAt: 0, model: "m", reasoningChars: 0, argsChars: 0 }, "Checking the proposal…"],
  ])("activity %j reads %s", (activity, text) => expect(activityText(activity)).toBe(text));

  const base: ConversationMessage = { id: "m", role: "assistant", text: "", createdAt: 0 };
  it.each<[Partial<ConversationMessage>, string]>([
    [{ cancelled: true, error: "x" }, "Assistant stopped"],
    [{ error: "HTTP 429" }, "Assistant error: HTTP 429"],
    [{ proposal: { kind: "findings", summary: "", findings: [] } }, "Assistant proposed: findings. Review and apply below."],
    [{ text: "Hi" }, "Assistant replied"],
  ])("after a request with %j the panel says %s", (fields, text) => expect(replyAnnouncement({ ...base, ...fields })).toBe(text));

  it.each<[KeyboardEventInit, boolean]>([
    [{ key: "Enter" }, true],
    [{ key: "Enter", shiftKey: true }, false],
    [{ key: "Enter", ctrlKey: true }, false],
    [{ key: "Enter", isComposing: true }, false],
    [{ key: "a" }, false],
  ])("key %j sends: %s", (init, sends) => expect(isSendKey(new KeyboardEvent("keydown", init))).toBe(sends));

  it.each([
    ["a\n\nb", ["a\n\nb|"]],
    ["a\n", ["a|"]],
    ["a\n\n", ["a\n|br"]],
    [Array.from({ length: 20 }, (_, i) => `l${i}`).join("\n"), [Array.from({ length: 16 }, (_, i) => `l${i}`).join("\n") + "|", "l16\nl17\nl18\nl19|"]],
  ])("long text %j is drawn in blocks of lines", (text, blocks) => {
    act(() => render(<TextLines class="t" text={text} />, root));
    expect([...root.querySelectorAll(".assistant__lines")].map((b) => `${b.textContent}|${b.querySelector("br") ? "br" : ""}`)).toEqual(blocks);
  });

  it.each([
    ["a line without blanks is cut every 4096 characters", "x".repeat(10000), ["x".repeat(4096), "x".repeat(4096), "x".repeat(1808)]],
    ["a line with blanks is cut after the last blank of a block", ("y".repeat(999) + " ").repeat(5), [("y".repeat(999) + " ").repeat(4), "y".repeat(999) + " "]],
    ["lines before a long line keep their block", "a\nb\n" + "z".repeat(5000), ["a\nb", "z".repeat(4096), "z".repeat(904)]],
  ])("%s", (_name, text, blocks) => {
    act(() => render(<TextLines class="t" text={text} />, root));
    const drawn = [...root.querySelectorAll(".assistant__lines")].map((b) => b.textContent);
    expect(drawn).toEqual(blocks);
    expect(drawn.join("").replace(/\n/g, "")).toBe(text.replace(/\n/g, ""));
  });

  it("draws a text that grows as it would draw the whole text at once", () => {
    const other = document.createElement("div");
    const drawn = (where: Element) => [...where.querySelectorAll(".assistant__lines")].map((b) => `${b.textContent}|${b.querySelector("br") ? "br" : ""}`);
    const steps = ["Řádek\n", "a".repeat(3000), "b ".repeat(900), "\n\n", "c".repeat(5000), "\nkrátký\n", "d".repeat(4096), " e", "\n"];
    let text = "";
    for (let round = 0; round < 3; round++) {
      for (const step of steps) {
        for (const piece of [step.slice(0, 7), step.slice(7)]) {
          text += piece;
          act(() => render(<TextLines class="t" text={text} />, root));
          act(() => render(<TextLines class="t" text={text} key={text.length} />, other));
          expect(drawn(root)).toEqual(drawn(other));
        }
      }
    }
    expect([...root.querySelectorAll(".assistant__lines")].map((b) => b.textContent).join("").replace(/\n/g, "")).toBe(text.replace(/\n/g, ""));
  });

  it("finds a finding's row by its id while it exists, else by its index", () => {
    const list: Row[] = rows("x", "y", "z");
    expect(findingRow(list, { index: 0, severity: "info", message: "", rowId: "row-z" })!.id).toBe("row-z");
    expect(findingRow(list, { index: 1, severity: "info", message: "", rowId: "gone" })!.id).toBe("row-y");
    expect(findingRow(list, { index: null, severity: "info", message: "" })).toBeNull();
  });
});
