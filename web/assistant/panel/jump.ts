// From a proposal to the grid: the rows of the document it was made for, and
// the jump from a finding to its row.
import type { BookStore, Row } from "../../book";
import { revealCell, uiState } from "../../editor";
import { proposalDocument } from "../applyProposal";
import type { ConversationMessage } from "../conversation";
import type { Finding } from "../proposal";

export function rowsOfProposalDocument(docs: BookStore, message: ConversationMessage): readonly Row[] {
  return (message.proposal && proposalDocument(docs, message.proposal)?.items) ?? [];
}

/** The row a finding names: by the id it was made with while that row exists, else by its index. */
export function findingRow(rows: readonly Row[], finding: Finding): Row | null {
  if (finding.rowId !== undefined) {
    const row = rows.find((r) => r.id === finding.rowId);
    if (row) return row;
  }
  return finding.index === null ? null : (rows[finding.index] ?? null);
}

/** Shows the finding's document, scrolls its row into the middle of the grid and focuses its content. */
export function jumpToFinding(docs: BookStore, message: ConversationMessage, finding: Finding): void {
  const node = message.proposal ? proposalDocument(docs, message.proposal) : null;
  const row = node ? findingRow(node.items, finding) : null;
  if (!node || !row) return;
  uiState.exitEdit("none");
  docs.setActiveDocument(node.id);
  // A switched document is drawn on the next frame.
  requestAnimationFrame(() => {
    if (revealCell(row.id, "content")) uiState.setActiveCell({ id: row.id, col: "content" });
  });
}
