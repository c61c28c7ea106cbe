// The conversation, below the notice that comes before it.
import { useComputed } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { AssistantSession } from "../session";
import { MessageView, type MessageActions } from "./MessageView";
import { Notice, type NoticeProps } from "./Notice";
import { useStreamedValue } from "./streamedValue";

/** How close to the bottom (px) the list still counts as at the bottom. */
const STICK_DISTANCE = 40;

export interface MessageListProps {
  session: AssistantSession;
  busy: boolean;
  /** Whether the view sticks to the bottom; the panel sets it as a request starts. */
  stick: { current: boolean };
  actions: MessageActions;
  notice: NoticeProps;
}

export function MessageList({ session, busy, stick, actions, notice }: MessageListProps) {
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
        <Notice {...notice} empty={messages.length === 0} />
        {messages.map((m) => (
          <MessageView
            key={m.id}
            message={m}
            streaming={m.id === streamingId}
            thinking={m.id === streamingId && phase === "thinking"}
            busy={busy}
            actions={actions}
          />
        ))}
      </div>
    </div>
  );
}
