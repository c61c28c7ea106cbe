// A proposal read back from the autosave: taken only when every field has the
// shape the session wrote, so applying or showing it cannot trip over it.
import type { Finding, Proposal, ProposedDocument, ProposedRow, RowOperation, RowRef } from "./proposal";
import { isObject } from "./values";

const isIndex = (v: unknown, min = 0): v is number => typeof v === "number" && Number.isInteger(v) && v >= min;

/** Each entry read by `read`; null when the value is no list or any entry is unreadable. */
function listOf<T>(value: unknown, read: (entry: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const out: T[] = [];
  for (const entry of value) {
    const item = read(entry);
    if (item === null) return null;
    out.push(item);
  }
  return out;
}

function readRow(v: unknown): ProposedRow | null {
  if (!isObject(v) || typeof v.type !== "string" || typeof v.data !== "string") return null;
  const row: ProposedRow = { type: v.type, data: v.data };
  if (typeof v.comment === "string" && v.comment !== "") row.comment = v.comment;
  return row;
}

function readRef(v: unknown): RowRef | null {
  return isObject(v) && typeof v.id === "string" && typeof v.data === "string" ? { id: v.id, data: v.data } : null;
}

/** undefined: no snapshot; null: no row stood there; false: unreadable. */
function readSnapshotRef(v: unknown): RowRef | null | undefined | false {
  if (v === undefined || v === null) return v;
  return readRef(v) ?? false;
}

function readOperation(v: unknown): RowOperation | null {
  if (!isObject(v) || !isIndex(v.index)) return null;
  const index = v.index;
  if (v.op === "insert") {
    const rows = listOf(v.rows, readRow);
    const before = readSnapshotRef(v.before);
    const after = readSnapshotRef(v.after);
    if (!rows || before === false || after === false) return null;
    const op: RowOperation = { op: "insert", index, rows };
    if (before !== undefined) op.before = before;
    if (after !== undefined) op.after = after;
    return op;
  }
  if ((v.op !== "replace" && v.op !== "delete") || !isIndex(v.count, 1)) return null;
  const targets = v.targets === undefined ? undefined : listOf(v.targets, readRef);
  if (targets === null) return null;
  let op: RowOperation;
  if (v.op === "replace") {
    const rows = listOf(v.rows, readRow);
    if (!rows) return null;
    op = { op: "replace", index, count: v.count, rows };
  } else op = { op: "delete", index, count: v.count };
  if (targets) op.targets = targets;
  return op;
}

function readDocument(v: unknown): ProposedDocument | null {
  if (!isObject(v) || typeof v.name !== "string") return null;
  const rows = listOf(v.rows, readRow);
  return rows ? { name: v.name, rows } : null;
}

function readFinding(v: unknown): Finding | null {
  if (!isObject(v) || typeof v.message !== "string") return null;
  if (v.index !== null && !isIndex(v.index)) return null;
  const severity = v.severity === "error" || v.severity === "warning" ? v.severity : "info";
  const finding: Finding = { index: v.index as number | null, severity, message: v.message };
  if (typeof v.suggestion === "string") finding.suggestion = v.suggestion;
  if (typeof v.rowId === "string") finding.rowId = v.rowId;
  return finding;
}

export function readStoredProposal(value: unknown): Proposal | null {
  if (!isObject(value)) return null;
  const summary = typeof value.summary === "string" ? value.summary : "";
  const base = typeof value.docId === "string" ? { summary, docId: value.docId } : { summary };
  switch (value.kind) {
    case "rows": {
      const operations = listOf(value.operations, readOperation);
      return operations ? { kind: "rows", ...base, operations } : null;
    }
    case "documents": {
      const documents = listOf(value.documents, readDocument);
      const placement = value.placement === "children" ? "children" : "after";
      return documents ? { kind: "documents", ...base, documents, placement } : null;
    }
    case "findings": {
      const findings = listOf(value.findings, readFinding);
      return findings ? { kind: "findings", ...base, findings } : null;
    }
    default:
      return null;
  }
}
