// Turning a tool call into a proposal on a message, finishing a reply from the
// client's result, and the request that asks for fixes of reported findings.
import type { ChatResult } from "../host";
import { formatMessage } from "../i18n";
import type { ConversationMessage } from "./conversation";
import { extractJsonToolCall } from "./extractJson";
import { ProposalError, type FindingsProposal, type RowRef } from "./proposal";
import { attachSnapshots } from "./rebase";
import { repairTruncatedJson } from "./repairJson";
import { validateToolCall } from "./validate";

export type ProposalFields = Pick<ConversationMessage, "proposal" | "proposalState" | "error">;

/** Validates a call against the rows of the document it was made for and records that document. */
export function makeProposal(
  name: string,
  args: unknown,
  snapshot: readonly RowRef[],
  docId: string,
  allowedTypes: readonly string[],
): ProposalFields {
  try {
    const proposal = validateToolCall(name, args, { rowCount: snapshot.length, allowedTypes });
    return { proposal: attachSnapshots({ ...proposal, docId }, snapshot), proposalState: "pending" };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    if (error instanceof ProposalError) {
      return { error: formatMessage("assistant.error.invalidProposal", "Invalid proposal: {error}", { error: message }), proposalState: "invalid" };
    }
    return { error: message, proposalState: "invalid" };
  }
}

export interface ReplyContext {
  snapshot: readonly RowRef[];
  docId: string;
  clientName: string;
  clientHasTools: boolean;
  allowedTypes: readonly string[];
}

/** The fields a finished reply sets on its assistant message. */
export function finishReply(result: ChatResult, context: ReplyContext): Partial<ConversationMessage> {
  const patch: Partial<ConversationMessage> = { text: result.text, model: result.model || context.clientName };
  if (result.usage) patch.usage = result.usage;
  if (result.reasoning) patch.reasoning = result.reasoning;

  let call: { name: string; args: unknown } | null = result.toolCalls[0] ?? null;
  if (!call && !context.clientHasTools) {
    const extracted = extractJsonToolCall(result.text);
    if (extracted) {
      call = extracted;
      patch.text = "";
    }
  }
  let salvaged = false;
  const cutOff = result.finishReason === "length";
  if (!call && cutOff) {
    const partial = result.partialToolCalls?.[0];
    const args = partial ? repairTruncatedJson(partial.rawArgs) : null;
    if (partial && args !== null) {
      call = { name: partial.name, args };
      salvaged = true;
    }
  }
  if (call) Object.assign(patch, makeProposal(call.name, call.args, context.snapshot, context.docId, context.allowedTypes));

  if (cutOff) {
    patch.truncated = true;
    if (salvaged) {
      let count = 0;
      if (patch.proposal?.kind === "rows") for (const op of patch.proposal.operations) if (op.op !== "delete") count += op.rows.length;
      patch.note = formatMessage(
        "assistant.note.truncatedRecovered",
        "The answer was cut off by the token limit; {count, plural, one {# row was} other {# rows were}} recovered. Apply them, then press Continue for the rest.",
        { count },
      );
    } else {
      patch.note = formatMessage("assistant.note.truncated", "The answer was cut off by the token limit. Press Continue to get the rest.");
    }
  }
  if (result.finishReason === "refusal") patch.error = formatMessage("assistant.error.refusal", "The model refused to answer.");
  return patch;
}

/** The request text asking for fixes, or null when no finding calls for one. */
export function fixFindingsRequest(proposal: FindingsProposal): string | null {
  const lines: string[] = [];
  for (const f of proposal.findings) {
    if (f.severity === "info" && f.suggestion === undefined) continue;
    let line = `- ${f.index === null ? "[doc]" : `[${f.index}]`} ${f.message}`;
    if (f.suggestion !== undefined) line += " → " + f.suggestion;
    lines.push(line);
  }
  if (lines.length === 0) return null;
  return [
    "Fix the problems listed below in the rows of the current document using propose_rows. Use replace operations only for rows that actually change; leave everything else untouched.",
    "",
    "Findings:",
    ...lines,
  ].join("\n");
}
