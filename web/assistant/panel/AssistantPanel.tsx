// The Assistant panel: quick actions, the conversation, the activity of the
// running request, the context chips and the message box. It keeps no
// conversation of its own: it renders the session and drives it.
import { useComputed, useSignalEffect, type Signal } from "@preact/signals";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { AssistantHost, HostAdapter } from "../../host";
import { defineMessage, formatDescriptor, formatMessage, type MessageDescriptor } from "../../i18n";
import { uiState } from "../../editor";
import { panelLayout } from "../../panels";
import type { ConversationMessage, SendOptions } from "../conversation";
import type { AssistantSession } from "../session";
import { QUICK_ACTIONS, type QuickAction } from "../tools";
import { AssistantSettingsDialog } from "../settings/AssistantSettingsDialog";
import { assistantSettingsChanges } from "../settings/settingsForm";
import { ActivityBar } from "./ActivityBar";
import { Composer } from "./Composer";
import { ContextChips } from "./ContextChips";
import { panelShown, takeProgramShowing } from "./showing";
import { jumpToFinding, rowsOfProposalDocument } from "./jump";
import { useStreamedValue } from "./streamedValue";
import { MessageView, type MessageActions } from "./MessageView";
import { activityText, replyAnnouncement, usageFigure, usageTitle } from "./texts";

/** What outlives one showing of the panel. */
export interface PanelMemory {
  /** What is typed in the message box. */
  draft: Signal<string>;
  /** The window's start-up is over: the book is restored. */
  startedUp: boolean;
  /** The settings dialog has opened by itself once. */
  settingsOpenedOnce: boolean;
}

export interface AssistantPanelProps {
  host: HostAdapter;
  announce: (message: string) => void;
  session: AssistantSession;
  memory: PanelMemory;
}

/** How close to the bottom (px) the list still counts as at the bottom. */
const STICK_DISTANCE = 40;

const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** The starter list of an empty conversation: three quick actions and a question. */
const ASSISTANT_EXAMPLES: readonly { label: MessageDescriptor; quick: QuickAction["key"] | null }[] = [
  { label: defineMessage("assistant.example.transcribe", "Transcribe the exercise from the image"), quick: "transcribe" },
  { label: defineMessage("assistant.example.check", "Check the rows against the image"), quick: "check" },
  { label: defineMessage("assistant.example.fix", "Fix typos in the rows"), quick: "fix" },
  { label: defineMessage("assistant.example.summary", "What is in this document?"), quick: null },
];
const SUMMARY_REQUEST = "Summarize what this document contains and whether anything looks wrong.";

/**
 * True when the chat provider can be reached: undecided (null) until the host
 * answers; asked again whenever the settings dialog stored something, also
 * when it was opened from the application's Settings dialog.
 */
function useConfigured(assistant: AssistantHost | null): [boolean | null, () => Promise<void>] {
  const [configured, setConfigured] = useState<boolean | null>(null);
  const changes = assistantSettingsChanges.value;
  const asked = useRef(0);
  const check = useCallback(async () => {
    if (!assistant) return;
    const ticket = ++asked.current;
    let answer = false;
    try {
      answer = (await assistant.getChatProvider()) !== null;
    } catch {
      // A key store that cannot be read leaves the provider unusable.
    }
    if (ticket === asked.current) setConfigured(answer);
  }, [assistant]);
  useEffect(() => {
    void check();
    return () => {
      asked.current++;
    };
  }, [check, changes]);
  return [configured, check];
}

export function AssistantPanel({ host, announce, session, memory }: AssistantPanelProps) {
  const assistant = host.assistant ?? null;
  const docs = session.docs;
  const [configured, recheck] = useConfigured(assistant);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const composer = useRef<HTMLTextAreaElement>(null);
  const stick = useRef(true);
  const busy = useComputed(() => session.activity.value !== null).value;
  const hasImage = useComputed(() => {
    void docs.book.value;
    void docs.activeDocId.value;
    return docs.activeNode.source !== undefined;
  }).value;
  const usable = assistant !== null && configured !== false;

  useEffect(() => session.setHost(assistant), [assistant]);

  // Unconfigured, the settings open by themselves once, when the user shows the
  // panel: not over the editor as the window opens with the panel in its layout,
  // nor when the program brings the panel forward for a local proposal.
  const [shownByUser] = useState(() => !takeProgramShowing() && memory.startedUp);
  useEffect(panelShown, []);
  useEffect(() => {
    if (configured !== false || !assistant || !shownByUser || memory.settingsOpenedOnce) return;
    memory.settingsOpenedOnce = true;
    setSettingsOpen(true);
  }, [configured, assistant]);

  // Each new phase of the running request is spoken once.
  const phaseSpoken = useRef<string | null>(null);
  useSignalEffect(() => {
    const activity = session.activity.value;
    if (activity && activity.phase !== phaseSpoken.current) announce(activityText(activity));
    phaseSpoken.current = activity?.phase ?? null;
  });

  /** After an action whose button went away, the focus goes to the message box. */
  const keepFocus = () =>
    requestAnimationFrame(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body) composer.current?.focus();
    });
  const announceError = (error: unknown) => announce(errorMessage(error));

  const send = async (text: string, options: SendOptions = {}) => {
    stick.current = true;
    try {
      await session.send(text, options);
      announce(replyAnnouncement(session.messages.peek().at(-1)));
    } catch (error) {
      announceError(error);
    }
  };

  const runQuick = (action: QuickAction) => {
    if (action.needsImage && !docs.activeNode.source) {
      announce(formatMessage("assistant.needsImage", "This action needs a source image — add one in the Source panel."));
      panelLayout.open("source");
      return;
    }
    void send(action.prompt, { forceImage: action.needsImage, action: formatDescriptor(action.label) });
  };

  // One object for every message, so that unchanged messages are not drawn again.
  const actions = useMemo<MessageActions>(
    () => ({
      apply(id) {
        // An open row edit becomes its own step before the proposal's.
        uiState.exitEdit("none");
        const text = session.apply(id);
        const error = session.messages.peek().find((m) => m.id === id)?.error;
        if (text !== null) announce(text);
        else if (error) announce(error);
      },
      discard: (id) => session.discard(id),
      fix(id) {
        stick.current = true;
        session.fixFindings(id).catch(announceError);
        keepFocus();
      },
      continueAnswer(id) {
        stick.current = true;
        uiState.exitEdit("none");
        session.continueAnswer(id).then((text) => text !== null && announce(text), announceError);
        keepFocus();
      },
      retry(id) {
        stick.current = true;
        session.retry(id).catch(announceError);
        keepFocus();
      },
      jump: (message, finding) => jumpToFinding(docs, message, finding),
      rowsFor: (message) => rowsOfProposalDocument(docs, message),
    }),
    [session],
  );

  const closeSettings = (saved: boolean) => {
    setSettingsOpen(false);
    // The link that opened the dialog goes away once a provider is configured.
    void recheck().then(keepFocus);
    if (saved) announce(formatMessage("settings.assistant.saved", "Assistant settings saved"));
  };

  const quickTitle = (action: QuickAction) =>
    action.needsImage && !hasImage
      ? formatMessage("assistant.quickNeedsImage", "{label} — needs a source image", { label: formatDescriptor(action.label) })
      : action.prompt;

  return (
    <div class="assistant">
      <div class="assistant__toolbar" role="toolbar" aria-label={formatMessage("assistant.actions", "Assistant actions")}>
        {QUICK_ACTIONS.map((action) => (
          <button
            key={action.key}
            type="button"
            class="assistant__quick"
            title={quickTitle(action)}
            disabled={!usable || configured === null || busy}
            onClick={() => runQuick(action)}
          >
            {formatDescriptor(action.label)}
          </button>
        ))}
        <span class="assistant__spacer" />
        <Usage session={session} />
        <ClearButton session={session} busy={busy} onCleared={keepFocus} />
        <button
          type="button"
          class="assistant__tool"
          title={formatMessage("assistant.settings", "Assistant settings")}
          aria-label={formatMessage("assistant.settings", "Assistant settings")}
          disabled={!assistant}
          onClick={() => setSettingsOpen(true)}
        >
          ⚙
        </button>
      </div>
      <MessageList
        session={session}
        assistant={assistant}
        configured={configured}
        hasImage={hasImage}
        busy={busy}
        stick={stick}
        actions={actions}
        onOpenSettings={() => setSettingsOpen(true)}
        onQuick={(key) => runQuick(QUICK_ACTIONS.find((a) => a.key === key)!)}
        onAsk={() => void send(SUMMARY_REQUEST)}
      />
      {busy && <ActivityBar session={session} />}
      <ContextChips session={session} hasImage={hasImage} />
      <Composer
        inputRef={composer}
        draft={memory.draft}
        usable={usable}
        busy={busy}
        onSend={(text) => void send(text)}
        onStop={() => session.cancel()}
      />
      {settingsOpen && assistant && <AssistantSettingsDialog host={assistant} onClose={closeSettings} />}
    </div>
  );
}

function Usage({ session }: { session: AssistantSession }) {
  // Drawn again only when the totals change, not with every streamed piece.
  void useComputed(() => `${session.usageTotal.value.inputTokens}/${session.usageTotal.value.outputTokens}`).value;
  const total = session.usageTotal.peek();
  const figure = usageFigure(total);
  if (figure === null) return null;
  return (
    <span class="assistant__usage" title={usageTitle(total)}>
      {figure}
    </span>
  );
}

function ClearButton({ session, busy, onCleared }: { session: AssistantSession; busy: boolean; onCleared(): void }) {
  const empty = useComputed(() => session.messages.value.length === 0).value;
  const label = formatMessage("assistant.clear", "Clear conversation");
  const clear = () => {
    session.clear();
    onCleared();
  };
  return (
    <button type="button" class="assistant__tool" title={label} aria-label={label} disabled={empty || busy} onClick={clear}>
      🗑
    </button>
  );
}

interface MessageListProps {
  session: AssistantSession;
  assistant: AssistantHost | null;
  configured: boolean | null;
  hasImage: boolean;
  busy: boolean;
  stick: { current: boolean };
  actions: MessageActions;
  onOpenSettings(): void;
  onQuick(key: QuickAction["key"]): void;
  onAsk(): void;
}

function MessageList(props: MessageListProps) {
  const { session, busy, stick } = props;
  const list = useRef<HTMLDivElement>(null);
  const messages = useStreamedValue(session.messages, busy);
  const phase = useComputed(() => session.activity.value?.phase ?? null).value;
  const last = messages.at(-1);
  const streamingId = busy && last?.role === "assistant" ? last.id : null;

  // Follows the conversation down while the view sticks to the bottom, also
  // when a message grows once it is drawn (messages out of view are not).
  const thread = useRef<HTMLDivElement>(null);
  const follow = () => {
    const el = list.current;
    if (el && stick.current) el.scrollTop = el.scrollHeight;
  };
  useLayoutEffect(follow, [messages, phase]);
  useEffect(() => {
    if (typeof ResizeObserver === "undefined" || !thread.current) return;
    const observer = new ResizeObserver(follow);
    observer.observe(thread.current);
    return () => observer.disconnect();
  }, []);

  const onScroll = () => {
    const el = list.current;
    if (el) stick.current = el.scrollHeight - el.scrollTop - el.clientHeight <= STICK_DISTANCE;
  };

  return (
    <div ref={list} class="assistant__messages" onScroll={onScroll}>
      <div ref={thread}>
        <Notice {...props} empty={messages.length === 0} />
        {messages.map((m: ConversationMessage) => (
          <MessageView
            key={m.id}
            message={m}
            streaming={m.id === streamingId}
            thinking={m.id === streamingId && phase === "thinking"}
            busy={busy}
            actions={props.actions}
          />
        ))}
      </div>
    </div>
  );
}

/** What the list says before the conversation: no assistant, not configured, or the starter examples. */
function Notice({ assistant, configured, hasImage, busy, empty, onOpenSettings, onQuick, onAsk }: MessageListProps & { empty: boolean }) {
  if (!assistant) return <p class="assistant__notice">{formatMessage("assistant.noProvider", "This build has no assistant provider.")}</p>;
  if (configured === false) {
    return (
      <p class="assistant__notice">
        {formatMessage("assistant.notConfigured", "No provider configured.")}{" "}
        <button type="button" class="assistant__link" onClick={onOpenSettings}>
          {formatMessage("assistant.openSettings", "Open settings")}
        </button>{" "}
        {formatMessage("assistant.notConfiguredHint", "to choose a provider and enter an API key.")}
      </p>
    );
  }
  if (!empty) return null;
  return (
    <div class="assistant__intro">
      <p>
        {formatMessage(
          "assistant.intro",
          "Ask about the current document or try one of these. Proposed changes are applied only when you press Apply.",
        )}
      </p>
      <ul class="assistant__examples">
        {ASSISTANT_EXAMPLES.map((example) => {
          const quick = example.quick ? QUICK_ACTIONS.find((a) => a.key === example.quick)! : null;
          const lacksImage = quick?.needsImage === true && !hasImage;
          const text = formatDescriptor(example.label);
          return (
            <li key={example.label.id}>
              <button
                type="button"
                class="assistant__example"
                title={lacksImage ? formatMessage("assistant.needsImageShort", "Needs a source image") : undefined}
                disabled={busy}
                onClick={() => (quick ? onQuick(quick.key) : onAsk())}
              >
                {lacksImage ? `${text} ${formatMessage("assistant.needsImageSuffix", "(needs image)")}` : text}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
