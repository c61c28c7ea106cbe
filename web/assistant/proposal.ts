// What a model proposes: rows operations, new documents or findings, with the
// snapshots of the rows they were made against.

export interface ProposedRow {
  type: string;
  data: string;
  /** Present only when not empty. */
  comment?: string;
}

/** A row of the document as it was when the proposal was made. */
export interface RowRef {
  id: string;
  data: string;
}

/** Snapshot fields are absent until `attachSnapshots`; null means no row stood there. */
export type RowOperation =
  | { op: "insert"; index: number; rows: ProposedRow[]; before?: RowRef | null; after?: RowRef | null }
  | { op: "replace"; index: number; count: number; rows: ProposedRow[]; targets?: RowRef[] }
  | { op: "delete"; index: number; count: number; targets?: RowRef[] };

export type Severity = "error" | "warning" | "info";

export interface Finding {
  /** Null for the whole document. */
  index: number | null;
  severity: Severity;
  message: string;
  suggestion?: string;
  /** The row at `index` when the proposal was made. */
  rowId?: string;
}

export interface ProposedDocument {
  name: string;
  rows: ProposedRow[];
}

export type Placement = "after" | "children";

interface ProposalBase {
  summary: string;
  /** The document the proposal was made for; absent in conversations stored before it was recorded. */
  docId?: string;
}

export interface RowsProposal extends ProposalBase {
  kind: "rows";
  operations: RowOperation[];
}

export interface DocumentsProposal extends ProposalBase {
  kind: "documents";
  documents: ProposedDocument[];
  placement: Placement;
}

export interface FindingsProposal extends ProposalBase {
  kind: "findings";
  findings: Finding[];
}

export type Proposal = RowsProposal | DocumentsProposal | FindingsProposal;

export type ProposalState = "pending" | "applied" | "discarded" | "invalid";

/** A tool call the proposal rules refuse; its message is fit for the user. */
export class ProposalError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ProposalError";
  }
}
