// The panel's texts that depend on the conversation: the activity line, the
// announcement after a request, counts and the meta line of a reply.
import type { TokenUsage } from "../../host";
import { formatMessage, formatNumber } from "../../i18n";
import type { Activity, ConversationMessage } from "../conversation";
import type { RowOperation } from "../proposal";

/** 1234 → "1.2k"; numbers below 1000 as they are. */
export function compactCount(n: number): string {
  if (n < 1000) return String(n);
  return `${(n / 1000).toFixed(1)}k`;
}

const TOOL_WHAT: Record<string, string> = { propose_rows: "rows", propose_documents: "documents", report_findings: "findings" };

export function activityText(activity: Activity): string {
  switch (activity.phase) {
    case "preparing":
      return formatMessage("assistant.activity.preparing", "Preparing the request…");
    case "waiting":
      return formatMessage("assistant.activity.waiting", "Waiting for {model}…", {
        model: activity.model || formatMessage("assistant.activity.theModel", "the model"),
      });
    case "thinking":
      return formatMessage("assistant.activity.thinking", "Thinking… ({chars} chars)", { chars: compactCount(activity.reasoningChars) });
    case "answering":
      return formatMessage("assistant.activity.answering", "Writing the answer…");
    case "proposing":
      return formatMessage(
        "assistant.activity.proposing",
        "Writing {what, select, rows {rows} documents {documents} findings {findings} other {a proposal}}… ({chars} chars)",
        { what: TOOL_WHAT[activity.toolName ?? ""] ?? "other", chars: compactCount(activity.argsChars) },
      );
    case "validating":
      return formatMessage("assistant.activity.validating", "Checking the proposal…");
  }
}

/** What is announced once a request has ended, by the newest message. */
export function replyAnnouncement(newest: ConversationMessage | undefined): string {
  if (newest?.cancelled) return formatMessage("assistant.announce.stopped", "Assistant stopped");
  if (newest?.error) return formatMessage("assistant.announce.error", "Assistant error: {error}", { error: newest.error });
  if (newest?.proposal) {
    return formatMessage("assistant.announce.proposed", "Assistant proposed: {summary}. Review and apply below.", {
      summary: newest.proposal.summary || newest.proposal.kind,
    });
  }
  return formatMessage("assistant.announce.replied", "Assistant replied");
}

/** "Σ 1.5k→250", or null before any tokens were used. */
export function usageFigure(total: TokenUsage): string | null {
  if (total.inputTokens === 0 && total.outputTokens === 0) return null;
  return `Σ ${compactCount(total.inputTokens)}→${compactCount(total.outputTokens)}`;
}

export function usageTitle(total: TokenUsage): string {
  return formatMessage("assistant.usage", "Tokens used by this conversation: {sent} sent, {received} received", {
    sent: formatNumber(total.inputTokens),
    received: formatNumber(total.outputTokens),
  });
}

/** The model, tokens and duration under a finished reply; null when none is known. */
export function metaLine(m: ConversationMessage): string | null {
  const parts: string[] = [];
  if (m.model) parts.push(m.model);
  if (m.usage) {
    parts.push(`${formatNumber(m.usage.inputTokens)}→${formatNumber(m.usage.outputTokens)} ${formatMessage("assistant.tokens", "tokens")}`);
  }
  if (m.durationMs !== undefined) {
    parts.push(`${formatNumber(m.durationMs / 1000, { minimumFractionDigits: 1, maximumFractionDigits: 1 })} s`);
  }
  return parts.length > 0 ? parts.join(" · ") : null;
}

export function operationTitle(op: RowOperation): string {
  switch (op.op) {
    case "insert":
      return formatMessage("proposal.op.insert", "Insert {count, plural, one {# row} other {# rows}} at {index}", {
        count: op.rows.length,
        index: op.index,
      });
    case "replace":
      return formatMessage("proposal.op.replace", "Replace {count, plural, one {# row} other {# rows}} from {index} with {newCount}", {
        count: op.count,
        index: op.index,
        newCount: op.rows.length,
      });
    case "delete":
      return formatMessage("proposal.op.delete", "Delete {count, plural, one {# row} other {# rows}} from {index}", {
        count: op.count,
        index: op.index,
      });
  }
}
