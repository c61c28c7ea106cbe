// The Assistant panel: quick actions, the conversation, the activity of the
// running request, the context chips and the message box. It keeps no
// conversation of its own: it renders the session and drives it.
import { useComputed, useSignalEffect, type Signal } from "@preact/signals";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { HostAdapter } from "../../host";
import { formatDescriptor, formatMessage } from "../../i18n";
import { uiState } from "../../editor";
import { panelLayout } from "../../panels";
import type { SendOptions } from "../conversation";
import type { AssistantSession } from "../session";
import type { QuickAction } from "../tools";
import { AssistantSettingsDialog } from "../settings/AssistantSettingsDialog";
import { ActivityBar } from "./ActivityBar";
import { Composer } from "./Composer";
import { useConfigured } from "./configured";
import { ContextChips } from "./ContextChips";
import { panelShown, takeProgramShowing } from "./showing";
import { jumpToFinding, rowsOfProposalDocument } from "./jump";
import { MessageList } from "./MessageList";
import type { MessageActions } from "./MessageView";
import { activityText, replyAnnouncement } from "./texts";
import { Toolbar } from "./Toolbar";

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

const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));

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

  const openSettings = () => setSettingsOpen(true);
  const closeSettings = (saved: boolean) => {
    setSettingsOpen(false);
    // The link that opened the dialog goes away once a provider is configured.
    void recheck().then(keepFocus);
    if (saved) announce(formatMessage("settings.assistant.saved", "Assistant settings saved"));
  };

  return (
    <div class="assistant">
      <Toolbar
        session={session}
        ready={usable && configured !== null}
        hasAssistant={assistant !== null}
        busy={busy}
        hasImage={hasImage}
        onQuick={runQuick}
        onCleared={keepFocus}
        onOpenSettings={openSettings}
      />
      <MessageList
        session={session}
        busy={busy}
        stick={stick}
        actions={actions}
        notice={{
          hasAssistant: assistant !== null,
          configured,
          hasImage,
          busy,
          onOpenSettings: openSettings,
          onQuick: runQuick,
          onAsk: (text) => void send(text),
        }}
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
