// Applying a pending proposal to the book through the book store, as one undo
// step: rows on the history of the document they were made for, new documents
// on the book history.
import type { BookStore, DocumentNode } from "../book";
import { formatMessage } from "../i18n";
import { ApplyRowsCommand, CreateDocumentsCommand, rowFromProposal } from "./applyCommands";
import type { ConversationMessage } from "./conversation";
import type { DocumentsProposal, Proposal, RowsProposal } from "./proposal";
import { rebaseRowOperations } from "./rebase";

export interface ApplyOutcome {
  /** What changes on the message. */
  patch: Pick<ConversationMessage, "proposalState" | "error">;
  /** The announcement, when something was applied. */
  announcement: string | null;
}

/** The document a proposal was made for (the active one for proposals stored without it), or null when it is gone. */
export function proposalDocument(docs: BookStore, proposal: Proposal): DocumentNode | null {
  if (proposal.docId === undefined) return docs.activeNode;
  return docs.findNodeById(proposal.docId) ?? null;
}

export function documentGone(): ApplyOutcome {
  const error = formatMessage("assistant.error.documentGone", "The document this proposal was made for no longer exists.");
  return { patch: { error, proposalState: "invalid" }, announcement: null };
}

function applyRows(docs: BookStore, proposal: RowsProposal, target: DocumentNode, rowCount: number | undefined): ApplyOutcome {
  const current = target.items;
  const rebased = rebaseRowOperations(proposal.operations, current, rowCount ?? current.length);
  if (!rebased.ok) return { patch: { error: rebased.error, proposalState: "invalid" }, announcement: null };
  const count = proposal.operations.length;
  const description = proposal.summary || `Apply ${count} assistant change(s)`;
  // The step goes to that document's history; showing the document lets Ctrl+Z take it back.
  docs.setActiveDocument(target.id);
  docs.execute(new ApplyRowsCommand(current, rebased.operations, rowFromProposal, description));
  const summary = proposal.summary || formatMessage("assistant.changeCount", "{count, plural, one {# change} other {# changes}}", { count });
  return { patch: { proposalState: "applied" }, announcement: formatMessage("assistant.applied", "Applied: {summary} (undo with Ctrl+Z)", { summary }) };
}

function applyDocuments(docs: BookStore, proposal: DocumentsProposal, anchor: DocumentNode): ApplyOutcome {
  const count = proposal.documents.length;
  const documents = proposal.documents.map((d) => ({ name: d.name, rows: () => d.rows.map(rowFromProposal) }));
  const description = proposal.summary || `Create ${count} document(s)`;
  docs.executeBook(new CreateDocumentsCommand(docs, anchor.id, proposal.placement, documents, description));
  const announcement = formatMessage(
    "assistant.appliedDocuments",
    "Created {count, plural, one {# document} other {# documents}} (undo with Ctrl+Z)",
    { count },
  );
  return { patch: { proposalState: "applied" }, announcement };
}

/** Null when the message holds nothing to apply (no pending rows or documents proposal). */
export function applyProposal(docs: BookStore, message: ConversationMessage): ApplyOutcome | null {
  const proposal = message.proposal;
  if (!proposal || message.proposalState !== "pending" || proposal.kind === "findings") return null;
  const target = proposalDocument(docs, proposal);
  if (!target) return documentGone();
  return proposal.kind === "rows" ? applyRows(docs, proposal, target, message.rowCount) : applyDocuments(docs, proposal, target);
}
