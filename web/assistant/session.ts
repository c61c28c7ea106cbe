// The conversation with the model about the open book: one request at a time,
// its phases, the inactivity timeout, proposals applied or discarded, and the
// conversation kept in the book's autosave.
import { computed, signal, type ReadonlySignal } from "@preact/signals";
import { bookStore, readBlobBytes, rowSelection, type BookStore, type DocumentNode, type RowSelection } from "../book";
import { ModuleRegistry } from "../braille";
import type { AssistantHost, ImageBytes, ProviderClient, ProviderEvent, TokenUsage } from "../host";
import { formatMessage } from "../i18n";
import { applyProposal, documentGone, proposalDocument } from "./applyProposal";
import { buildAssistantContext, type ContextImage } from "./context";
import {
  newMessageId,
  readStoredConversation,
  type Activity,
  type ConversationMessage,
  type SendOptions,
  type StoredConversation,
} from "./conversation";
import type { RowRef } from "./proposal";
import { finishReply, fixFindingsRequest, makeProposal } from "./reply";
import { ASSISTANT_TIMEOUT_MS, buildChatRequest } from "./request";
import type { PromptRowType } from "./systemPrompt";

export interface ContextChoice {
  rows: boolean;
  image: boolean;
  outline: boolean;
}

export interface SessionOptions {
  /** The registered row types, in registration order. */
  rowTypes?: () => readonly PromptRowType[];
  selection?: RowSelection;
  /**
   * Turns a source image by its display rotation (clockwise quarters), so the
   * model sees it as the user does; without it the image goes as stored.
   */
  upright?: (image: ImageBytes, rotation: number) => Promise<ImageBytes>;
}

/** The running request: its abort controller and inactivity timer. */
interface Run {
  controller: AbortController;
  timer: ReturnType<typeof setTimeout> | null;
  timedOut: boolean;
}

/** The rows a proposal is checked against later. */
const snapshotOf = (node: DocumentNode): RowRef[] => node.items.map((r) => ({ id: r.id, data: r.data }));

const errorText = (error: unknown): string =>
  (error instanceof Error ? error.message : typeof error === "string" ? error : "") ||
  formatMessage("assistant.error.requestFailed", "Request failed");

export class AssistantSession {
  readonly messages = signal<readonly ConversationMessage[]>([]);
  readonly activity = signal<Activity | null>(null);
  readonly contextOptions = signal<ContextChoice>({ rows: true, image: true, outline: false });
  readonly host = signal<AssistantHost | null>(null);
  readonly usageTotal: ReadonlySignal<TokenUsage> = computed(() => {
    let inputTokens = 0;
    let outputTokens = 0;
    for (const m of this.messages.value) {
      if (!m.usage) continue;
      inputTokens += m.usage.inputTokens;
      outputTokens += m.usage.outputTokens;
    }
    return { inputTokens, outputTokens };
  });
  abort: AbortController | null = null;
  /** The last conversation write; failures are already swallowed. */
  saving: Promise<void> = Promise.resolve();

  /** The grid's row selection, whose rows go with a request as selected. */
  readonly selection: RowSelection;

  private run: Run | null = null;
  private readonly rowTypes: () => readonly PromptRowType[];
  private readonly upright: NonNullable<SessionOptions["upright"]>;

  constructor(
    readonly docs: BookStore,
    options: SessionOptions = {},
  ) {
    this.rowTypes = options.rowTypes ?? (() => ModuleRegistry.list());
    this.selection = options.selection ?? rowSelection;
    this.upright = options.upright ?? (async (image) => image);
    let generation = docs.bookGeneration.peek();
    // A whole new book ends the conversation about the old one.
    docs.bookGeneration.subscribe((value) => {
      if (value === generation) return;
      generation = value;
      this.cancel();
      this.messages.value = [];
    });
    void docs.ready.then(() => this.restore(generation));
  }

  private async restore(generation: number): Promise<void> {
    let record: unknown;
    try {
      record = await this.docs.autosave.loadConversation();
    } catch {
      return;
    }
    if (this.messages.peek().length > 0 || this.docs.bookGeneration.peek() !== generation) return;
    const messages = readStoredConversation(record);
    if (messages.length > 0) this.messages.value = messages;
  }

  setHost(host: AssistantHost | null): void {
    this.host.value = host;
  }

  setContextOption(name: keyof ContextChoice, value: boolean): void {
    this.contextOptions.value = { ...this.contextOptions.peek(), [name]: value };
  }

  // ---- messages ----------------------------------------------------------------

  private find(id: string): ConversationMessage | undefined {
    return this.messages.peek().find((m) => m.id === id);
  }

  /** Replaces the one message, so views see a new list; nothing when it is gone. */
  private update(id: string, change: (m: ConversationMessage) => ConversationMessage): void {
    const list = this.messages.peek();
    const i = list.findIndex((m) => m.id === id);
    if (i < 0) return;
    const next = list.slice();
    next[i] = change(list[i]!);
    this.messages.value = next;
  }

  private patch(id: string, change: Partial<ConversationMessage> | ((m: ConversationMessage) => Partial<ConversationMessage>)): void {
    this.update(id, (m) => ({ ...m, ...(typeof change === "function" ? change(m) : change) }));
  }

  private append(...added: ConversationMessage[]): void {
    this.messages.value = [...this.messages.peek(), ...added];
  }

  private save(): Promise<void> {
    const record: StoredConversation = { version: 1, messages: [...this.messages.peek()] };
    this.saving = this.docs.autosave.saveConversation(record).catch(() => {});
    return this.saving;
  }

  // ---- sending -----------------------------------------------------------------

  /** Throws before anything changes when a request cannot start. */
  private assertCanSend(): AssistantHost {
    const host = this.host.peek();
    if (!host) throw new Error(formatMessage("assistant.error.notConfigured", "Assistant is not configured"));
    if (this.activity.peek()) throw new Error(formatMessage("assistant.error.busy", "The assistant is still working — stop it first."));
    return host;
  }

  async send(text: string, options: SendOptions = {}): Promise<void> {
    const host = this.assertCanSend();
    const startedAt = Date.now();
    const run: Run = { controller: new AbortController(), timer: null, timedOut: false };
    const signal = run.controller.signal;
    this.run = run;
    this.abort = run.controller;
    this.activity.value = { phase: "preparing", startedAt, model: "", reasoningChars: 0, argsChars: 0 };

    const chosen = this.contextOptions.peek();
    const rows = options.rows ?? chosen.rows;
    const outline = options.outline ?? chosen.outline;
    const request: SendOptions = { rows, image: options.forceImage === true || (options.image ?? chosen.image), outline };
    if (options.forceImage) request.forceImage = true;
    if (options.action !== undefined) request.action = options.action;
    const node = this.docs.activeNode;
    const selected = this.selection.selectedIds.peek();
    const selectedIds = new Set(node.items.filter((r) => selected.has(r.id)).map((r) => r.id));
    const userMessage: ConversationMessage = { id: newMessageId(), role: "user", text, createdAt: Date.now(), request };
    if (request.action !== undefined) userMessage.action = request.action;
    let replyId: string | null = null;

    try {
      let image = request.image ? await this.sourceImage(node) : null;
      if (signal.aborted) return;
      let client: ProviderClient | null;
      if (image) {
        client = await host.getVisionProvider();
        if (!client && !request.forceImage) {
          client = await host.getChatProvider();
          image = null;
          userMessage.note = formatMessage("assistant.note.imageDropped", "Image not sent — the chat model cannot read images.");
        }
      } else client = await host.getChatProvider();
      if (signal.aborted) return;
      if (!client) {
        const error = image
          ? formatMessage("assistant.error.noVision", "No provider with image support is configured.")
          : formatMessage("assistant.error.noProvider", "No assistant provider is configured.");
        this.append({ id: newMessageId(), role: "assistant", text: "", createdAt: Date.now(), error });
        return;
      }

      const settings = await host.loadSettings();
      const book = this.docs.book.peek();
      const context = buildAssistantContext(book, node, image, { rows, image: image !== null, outline, selectedIds });
      const snapshot = snapshotOf(node);
      const rowTypes = this.rowTypes();
      const earlier = this.messages.peek();
      const chatRequest = buildChatRequest(client, rowTypes, settings, earlier, context.parts, text);

      userMessage.attached = { rows, selection: selectedIds.size, image: image !== null, outline };
      const reply: ConversationMessage = {
        id: newMessageId(),
        role: "assistant",
        text: "",
        createdAt: Date.now(),
        model: client.name,
        rowCount: context.rowCount,
      };
      replyId = reply.id;
      this.append(userMessage, reply);
      this.setActivity({ phase: "waiting", model: client.name });

      const restartTimer = () => {
        if (run.timer !== null) clearTimeout(run.timer);
        run.timer = setTimeout(() => {
          run.timedOut = true;
          run.controller.abort();
        }, ASSISTANT_TIMEOUT_MS);
      };
      restartTimer();
      const onEvent = (event: ProviderEvent) => {
        if (this.run !== run) return;
        restartTimer();
        this.handleEvent(reply.id, event);
      };

      // Stop and the timeout end the wait even for a client that ignores the signal.
      const stopped = new Promise<undefined>((resolve) => signal.addEventListener("abort", () => resolve(undefined), { once: true }));
      let result;
      try {
        result = await Promise.race([client.stream(chatRequest, onEvent, signal), stopped]);
      } catch (error) {
        if (!signal.aborted) this.patch(reply.id, { error: errorText(error) });
      }
      if (run.timer !== null) clearTimeout(run.timer);
      run.timer = null;
      const durationMs = Date.now() - startedAt;

      if (signal.aborted) {
        if (run.timedOut) {
          const error = formatMessage("assistant.error.timeout", "No response from {provider} for {seconds} s.", {
            provider: client.name,
            seconds: ASSISTANT_TIMEOUT_MS / 1000,
          });
          this.patch(reply.id, { error, retryable: true, durationMs });
        } else this.patch(reply.id, { cancelled: true, durationMs });
        return;
      }
      if (result) {
        this.setActivity({ phase: "validating" });
        const finished = finishReply(result, {
          snapshot,
          docId: node.id,
          clientName: client.name,
          clientHasTools: client.capabilities.tools,
          allowedTypes: rowTypes.map((t) => t.type),
        });
        this.patch(reply.id, { ...finished, durationMs });
      } else this.patch(reply.id, { durationMs });
    } catch (error) {
      // A failure while preparing (a locked key store, a failing provider lookup)
      // keeps what was typed, so Retry can send it again.
      const message = errorText(error);
      if (replyId !== null) this.patch(replyId, { error: message });
      else if (!signal.aborted) {
        this.append(userMessage, { id: newMessageId(), role: "assistant", text: "", createdAt: Date.now(), error: message, retryable: true });
      }
    } finally {
      if (run.timer !== null) clearTimeout(run.timer);
      if (this.run === run) {
        this.run = null;
        this.abort = null;
        this.activity.value = null;
      }
      void this.save();
    }
  }

  private async sourceImage(node: DocumentNode): Promise<ContextImage | null> {
    const source = node.source;
    if (!source) return null;
    const asset = this.docs.assets.peek().get(source.assetId);
    if (!asset) return null;
    const image = await this.upright({ bytes: await readBlobBytes(asset.blob), mime: asset.mime }, source.rotation);
    return { mime: image.mime, data: image.bytes };
  }

  private setActivity(change: Partial<Activity>): void {
    const current = this.activity.peek();
    if (!current) return;
    for (const key of Object.keys(change) as (keyof Activity)[]) {
      if (current[key] !== change[key]) {
        this.activity.value = { ...current, ...change };
        return;
      }
    }
  }

  private handleEvent(id: string, event: ProviderEvent): void {
    switch (event.type) {
      case "text_delta":
        this.setActivity({ phase: "answering" });
        this.patch(id, (m) => ({ text: m.text + event.text }));
        break;
      case "reasoning_delta": {
        let length = 0;
        this.patch(id, (m) => {
          const reasoning = (m.reasoning ?? "") + event.text;
          length = reasoning.length;
          return { reasoning };
        });
        this.setActivity({ phase: "thinking", reasoningChars: length });
        break;
      }
      case "tool_call_delta":
        this.setActivity({ phase: "proposing", toolName: event.name ?? this.activity.peek()?.toolName, argsChars: event.argsChars });
        break;
      case "error":
        this.patch(id, { error: event.message, retryable: event.retryable === true });
        break;
      default:
        break;
    }
  }

  cancel(): void {
    this.run?.controller.abort();
  }

  async retry(id: string): Promise<void> {
    const list = this.messages.peek();
    const i = list.findIndex((m) => m.id === id);
    if (i < 0) return;
    const u = list[i]!.role === "user" ? i : i - 1;
    const user = list[u];
    if (!user || user.role !== "user") return;
    // Refuse before removing anything, so a refused retry loses no message.
    this.assertCanSend();
    this.messages.value = list.slice(0, u);
    await this.send(user.text, user.request ?? {});
  }

  // ---- proposals ---------------------------------------------------------------

  /** The announcement of the applied change, or null when nothing was applied. */
  apply(id: string): string | null {
    const m = this.find(id);
    const outcome = m ? applyProposal(this.docs, m) : null;
    if (!outcome) return null;
    this.patch(id, outcome.patch);
    // A refusal is saved with the next change.
    if (outcome.announcement !== null) void this.save();
    return outcome.announcement;
  }

  discard(id: string): void {
    const m = this.find(id);
    if (!m?.proposal || m.proposalState !== "pending") return;
    this.patch(id, { proposalState: "discarded" });
    void this.save();
  }

  /** Applies the salvaged rows of a cut-off reply and asks for the rest; the announcement of the applied rows, or null. */
  async continueAnswer(id: string): Promise<string | null> {
    const list = this.messages.peek();
    const i = list.findIndex((m) => m.id === id);
    const m = list[i];
    if (!m?.truncated) return null;
    this.assertCanSend();
    const proposal = m.proposal;
    let announcement: string | null = null;
    if (proposal?.kind === "rows") {
      if (m.proposalState === "pending") {
        announcement = this.apply(id);
        if (announcement === null) return null;
      } else {
        const target = proposalDocument(this.docs, proposal);
        if (target) this.docs.setActiveDocument(target.id);
      }
    }
    const text =
      proposal?.kind === "rows"
        ? `Your previous answer was cut off by the token limit. The rows you managed to propose have been applied; the document now has ${this.docs.items.length} rows (see the context). Continue exactly where you stopped: propose only the remaining content with propose_rows, inserting at index ${this.docs.items.length}. Do not repeat rows that are already in the document.`
        : "Your previous answer was cut off by the token limit. Continue exactly from where it stopped, without repeating what you already wrote.";
    const before = list.slice(0, i).reverse().find((x) => x.role === "user");
    await this.send(text, { ...before?.request, action: formatMessage("assistant.continue", "Continue"), rows: true });
    this.update(id, ({ truncated: _, ...rest }) => rest);
    return announcement;
  }

  async fixFindings(id: string): Promise<void> {
    const m = this.find(id);
    const proposal = m?.proposal;
    if (!m || proposal?.kind !== "findings") return;
    const text = fixFindingsRequest(proposal);
    if (text === null) return;
    this.assertCanSend();
    const target = proposalDocument(this.docs, proposal);
    if (!target) {
      this.patch(id, documentGone().patch);
      void this.save();
      return;
    }
    this.docs.setActiveDocument(target.id);
    await this.send(text, { action: formatMessage("assistant.fixFindings", "Fix findings"), rows: true });
    if (this.find(id)) this.patch(id, { proposalState: "applied" });
    void this.save();
  }

  /** A proposal made without the model (an OCR run); no request is sent. */
  pushLocalProposal(userText: string, toolName: string, args: unknown, modelName: string): void {
    const node = this.docs.activeNode;
    const snapshot = snapshotOf(node);
    const allowed = this.rowTypes().map((t) => t.type);
    const reply: ConversationMessage = {
      id: newMessageId(),
      role: "assistant",
      text: "",
      createdAt: Date.now(),
      model: modelName,
      rowCount: snapshot.length,
      ...makeProposal(toolName, args, snapshot, node.id, allowed),
    };
    this.append({ id: newMessageId(), role: "user", text: userText, createdAt: Date.now() }, reply);
    void this.save();
  }

  clear(): void {
    this.cancel();
    this.messages.value = [];
    this.saving = this.docs.autosave.saveConversation(null).catch(() => {});
  }
}

/** The app's conversation; `startAssistantSession` makes it when the app starts, after the book store. */
export let assistantSession: AssistantSession | null = null;

export function startAssistantSession(store: BookStore = bookStore, options: SessionOptions = {}): AssistantSession {
  if (assistantSession) throw new Error("The assistant session is already started");
  assistantSession = new AssistantSession(store, options);
  return assistantSession;
}
