// Snapshots of the rows a proposal refers to, and rebasing its operations onto
// the document as the user has edited it since: rows are found by id, checked
// by content, and the proposal is refused rather than applied in part.
import { formatMessage } from "../i18n";
import type { Proposal, RowOperation, RowRef } from "./proposal";

export function attachSnapshots<P extends Proposal>(proposal: P, rows: readonly RowRef[]): P {
  const ref = (i: number): RowRef | null => {
    const row = rows[i];
    return row ? { id: row.id, data: row.data } : null;
  };
  switch (proposal.kind) {
    case "rows":
      return {
        ...proposal,
        operations: proposal.operations.map((op): RowOperation => {
          if (op.op === "insert") return { ...op, before: ref(op.index), after: op.index > 0 ? ref(op.index - 1) : null };
          const targets: RowRef[] = [];
          for (let k = 0; k < op.count; k++) {
            const row = ref(op.index + k);
            if (row) targets.push(row);
          }
          return { ...op, targets };
        }),
      };
    case "findings":
      return {
        ...proposal,
        findings: proposal.findings.map((f) => {
          const row = f.index === null ? null : ref(f.index);
          return row ? { ...f, rowId: row.id } : f;
        }),
      };
    case "documents":
      return proposal;
  }
}

export type RebaseResult = { ok: true; operations: RowOperation[] } | { ok: false; error: string };

const hasSnapshot = (op: RowOperation): boolean =>
  op.op === "insert" ? op.before !== undefined || op.after !== undefined : op.targets !== undefined;

export function rebaseRowOperations(operations: readonly RowOperation[], current: readonly RowRef[], countThen: number): RebaseResult {
  if (!operations.some(hasSnapshot)) {
    if (current.length !== countThen) {
      const values = { now: String(current.length), then: String(countThen) };
      const error = formatMessage(
        "assistant.rebase.documentChanged",
        "The document changed since the proposal ({now} rows now, {then} then). Ask again.",
        values,
      );
      return { ok: false, error };
    }
    return { ok: true, operations: [...operations] };
  }

  const position = new Map<string, number>();
  for (let i = 0; i < current.length; i++) position.set(current[i]!.id, i);
  const at = (ref: RowRef | null | undefined): number | undefined => (ref ? position.get(ref.id) : undefined);

  const rebased: RowOperation[] = [];
  for (const op of operations) {
    if (op.op === "insert") {
      let index: number;
      const before = at(op.before);
      const after = at(op.after);
      if (before !== undefined) index = before;
      else if (after !== undefined) index = after + 1;
      else if (!op.before && !op.after) index = current.length === 0 || op.index === 0 ? 0 : current.length;
      else {
        const error = formatMessage(
          "assistant.rebase.insertGone",
          "The rows around insert position {index} were deleted since the proposal. Ask again.",
          { index: String(op.index) },
        );
        return { ok: false, error };
      }
      rebased.push({ ...op, index: Math.min(index, current.length) });
      continue;
    }
    const targets = op.targets ?? [];
    const p = at(targets[0]);
    if (p === undefined) {
      const error = formatMessage("assistant.rebase.rowGone", "Row {index} was deleted since the proposal. Ask again.", {
        index: String(op.index),
      });
      return { ok: false, error };
    }
    for (let k = 0; k < targets.length; k++) {
      const row = current[p + k];
      if (!row || row.id !== targets[k]!.id) {
        const values = { first: String(op.index), last: String(op.index + targets.length - 1) };
        const error = formatMessage(
          "assistant.rebase.rowsMoved",
          "Rows {first}–{last} were moved or deleted since the proposal. Ask again.",
          values,
        );
        return { ok: false, error };
      }
      if (row.data !== targets[k]!.data) {
        const error = formatMessage("assistant.rebase.rowEdited", "Row {index} was edited since the proposal. Ask again.", {
          index: String(op.index + k),
        });
        return { ok: false, error };
      }
    }
    rebased.push({ ...op, index: p, count: targets.length });
  }
  return { ok: true, operations: rebased };
}
