// Validation of a tool call against the document it was made for: the first
// failure ends it with a text naming the offending value as the model wrote it.
import { defaultDocumentName, formatMessage } from "../i18n";
import {
  ProposalError,
  type Finding,
  type Placement,
  type Proposal,
  type ProposedDocument,
  type ProposedRow,
  type RowOperation,
  type Severity,
} from "./proposal";
import { isObject } from "./values";

export interface ValidationContext {
  rowCount: number;
  allowedTypes: readonly string[];
}

type Args = Record<string, unknown>;

const fail = (message: string): never => {
  throw new ProposalError(message);
};

function mustBeObject(value: unknown, path: string): Args {
  return isObject(value) ? value : fail(formatMessage("assistant.proposal.notAnObject", "{path} must be an object", { path }));
}

function wholeNumber(value: unknown, path: string, min: number): number {
  if (typeof value === "number" && Number.isInteger(value) && value >= min) return value;
  return fail(formatMessage("assistant.proposal.notAnInteger", "{path} must be an integer ≥ {min}", { path, min: String(min) }));
}

function mustBeString(value: unknown, path: string): string {
  return typeof value === "string" ? value : fail(formatMessage("assistant.proposal.notAString", "{path} must be a string", { path }));
}

function rowList(value: unknown, path: string, allowed: ReadonlySet<string>): ProposedRow[] {
  if (!Array.isArray(value)) fail(formatMessage("assistant.proposal.notRows", "{path} must be an array of rows", { path }));
  const list = value as unknown[];
  const rows = new Array<ProposedRow>(list.length);
  for (let i = 0; i < list.length; i++) {
    const at = `${path}[${i}]`;
    const entry = mustBeObject(list[i], at);
    const type = mustBeString(entry.type, `${at}.type`);
    if (!allowed.has(type)) {
      fail(formatMessage("assistant.proposal.unknownRowType", 'Unknown row type "{type}" at {path}', { type, path: at }));
    }
    const data = mustBeString(entry.data ?? "", `${at}.data`);
    const row: ProposedRow = { type, data };
    if (typeof entry.comment === "string" && entry.comment !== "") row.comment = entry.comment;
    rows[i] = row;
  }
  return rows;
}

function beyondRange(kind: "replace" | "delete", d: number, index: number, count: number, rowCount: number): never {
  const values = { d: String(d), index: String(index), count: String(count), rows: String(rowCount) };
  return kind === "replace"
    ? fail(formatMessage("assistant.proposal.replaceBeyond", "operations[{d}]: replace range {index}+{count} beyond row count {rows}", values))
    : fail(formatMessage("assistant.proposal.deleteBeyond", "operations[{d}]: delete range {index}+{count} beyond row count {rows}", values));
}

function validateRows(args: Args, context: ValidationContext, allowed: ReadonlySet<string>): RowOperation[] {
  const list = args.operations;
  if (!Array.isArray(list)) fail(formatMessage("assistant.proposal.operationsNotArray", "operations must be an array"));
  const operations: RowOperation[] = [];
  const ranges: Array<[number, number]> = [];
  (list as unknown[]).forEach((value, d) => {
    const path = `operations[${d}]`;
    const entry = mustBeObject(value, path);
    const index = wholeNumber(entry.index, `${path}.index`, 0);
    const op = entry.op;
    if (op === "insert") {
      if (index > context.rowCount) {
        const values = { d: String(d), index: String(index), rows: String(context.rowCount) };
        fail(formatMessage("assistant.proposal.insertBeyond", "operations[{d}]: insert index {index} beyond row count {rows}", values));
      }
      operations.push({ op, index, rows: rowList(entry.rows, `${path}.rows`, allowed) });
    } else if (op === "replace" || op === "delete") {
      const count = wholeNumber(entry.count ?? 1, `${path}.count`, 1);
      if (index + count > context.rowCount) beyondRange(op, d, index, count, context.rowCount);
      if (op === "replace") operations.push({ op, index, count, rows: rowList(entry.rows, `${path}.rows`, allowed) });
      else operations.push({ op, index, count });
      ranges.push([index, index + count]);
    } else {
      fail(formatMessage("assistant.proposal.badOp", "{path} must be insert | replace | delete", { path: `${path}.op` }));
    }
  });
  // Inserts sit between rows, so only removed ranges can collide; sorted by start,
  // a range overlaps an earlier one exactly when it begins before the furthest end so far.
  ranges.sort((a, b) => a[0] - b[0]);
  let furthest = -1;
  for (const [start, end] of ranges) {
    if (start < furthest) fail(formatMessage("assistant.proposal.overlap", "Overlapping replace/delete ranges"));
    furthest = Math.max(furthest, end);
  }
  return operations;
}

function validateDocuments(args: Args, allowed: ReadonlySet<string>): ProposedDocument[] {
  const list = args.documents;
  if (!Array.isArray(list) || list.length === 0) {
    fail(formatMessage("assistant.proposal.documentsNotArray", "documents must be a non-empty array"));
  }
  return (list as unknown[]).map((value, d) => {
    const path = `documents[${d}]`;
    const entry = mustBeObject(value, path);
    const name = mustBeString(entry.name, `${path}.name`).trim() || defaultDocumentName(d + 1);
    return { name, rows: rowList(entry.rows ?? [], `${path}.rows`, allowed) };
  });
}

function validateFindings(args: Args, context: ValidationContext): Finding[] {
  const list = args.findings;
  if (!Array.isArray(list)) fail(formatMessage("assistant.proposal.findingsNotArray", "findings must be an array"));
  return (list as unknown[]).map((value, d) => {
    const path = `findings[${d}]`;
    const entry = mustBeObject(value, path);
    let index: number | null = null;
    if (entry.index !== undefined && entry.index !== null) {
      index = wholeNumber(entry.index, `${path}.index`, 0);
      if (index >= context.rowCount) {
        fail(formatMessage("assistant.proposal.findingBeyond", "{path} beyond row count", { path: `${path}.index` }));
      }
    }
    const severity: Severity = entry.severity === "error" || entry.severity === "warning" ? entry.severity : "info";
    const finding: Finding = { index, severity, message: mustBeString(entry.message, `${path}.message`) };
    if (typeof entry.suggestion === "string") finding.suggestion = entry.suggestion;
    return finding;
  });
}

/** Throws a `ProposalError` with the first failure. */
export function validateToolCall(name: string, args: unknown, context: ValidationContext): Proposal {
  if (!isObject(args)) fail(formatMessage("assistant.proposal.argumentsNotObject", "Tool arguments must be an object"));
  const a = args as Args;
  const summary = typeof a.summary === "string" ? a.summary : "";
  const allowed = new Set(context.allowedTypes);
  switch (name) {
    case "propose_rows":
      return { kind: "rows", summary, operations: validateRows(a, context, allowed) };
    case "propose_documents": {
      const documents = validateDocuments(a, allowed);
      const placement: Placement = a.placement === "children" ? "children" : "after";
      return { kind: "documents", summary, documents, placement };
    }
    case "report_findings":
      return { kind: "findings", summary, findings: validateFindings(a, context) };
    default:
      return fail(formatMessage("assistant.proposal.unknownTool", 'Unknown tool "{name}"', { name }));
  }
}
