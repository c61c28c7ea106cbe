// A message's proposal: the row operations with old and new rows, the
// documents to be created or the findings, and Apply, Discard or Fix. Every
// row, name and finding is model text and is shown as text only.
import { useId, useLayoutEffect, useRef } from "preact/hooks";
import type { Row } from "../../book";
import { formatMessage } from "../../i18n";
import type { ConversationMessage } from "../conversation";
import type { Finding, FindingsProposal, Proposal, ProposalState, ProposedRow, RowOperation } from "../proposal";
import { operationTitle } from "./texts";

export interface ProposalViewProps {
  message: ConversationMessage;
  /** The current rows of the document the proposal was made for (empty when it is gone). */
  currentRows: () => readonly Row[];
  busy: boolean;
  onApply(id: string): void;
  onDiscard(id: string): void;
  onFix(id: string): void;
  onJump(message: ConversationMessage, finding: Finding): void;
}

const SHOWN_DOCUMENT_ROWS = 6;

interface ShownRow {
  type: string;
  data: string;
  comment?: string;
}

function RowLine({ row, kind }: { row: ShownRow; kind: "old" | "new" }) {
  return (
    <li class={`proposal__row proposal__row--${kind}`}>
      <span class="proposal__type">{row.type}</span> {row.data === "" ? <em>{formatMessage("proposal.empty", "(empty)")}</em> : row.data}
      {row.comment ? ` // ${row.comment}` : null}
    </li>
  );
}

/** The current type of each row id, made once for all the operations of a proposal. */
type TypeOf = () => ReadonlyMap<string, string>;

/** The rows a replace or delete takes away: from the snapshot, typed as the rows with those ids now are. */
function oldRows(op: Extract<RowOperation, { op: "replace" | "delete" }>, currentRows: () => readonly Row[], typeOf: TypeOf): ShownRow[] {
  if (!op.targets) return currentRows().slice(op.index, op.index + op.count).map((r) => ({ type: r.type, data: r.data }));
  const types = typeOf();
  return op.targets.map((t) => ({ type: types.get(t.id) ?? "", data: t.data }));
}

function Operations({ operations, currentRows }: { operations: RowOperation[]; currentRows: () => readonly Row[] }) {
  let types: Map<string, string> | null = null;
  const typeOf: TypeOf = () => (types ??= new Map(currentRows().map((r) => [r.id, r.type])));
  return (
    <ol class="proposal__ops">
      {operations.map((op, i) => (
        <li key={i} class={`proposal__op proposal__op--${op.op}`}>
          <div class="proposal__op-title">{operationTitle(op)}</div>
          {op.op !== "insert" && (
            <ul class="proposal__rows proposal__rows--old">
              {oldRows(op, currentRows, typeOf).map((row, k) => (
                <RowLine key={k} row={row} kind="old" />
              ))}
            </ul>
          )}
          {op.op !== "delete" && (
            <ul class="proposal__rows proposal__rows--new">
              {op.rows.map((row: ProposedRow, k) => (
                <RowLine key={k} row={row} kind="new" />
              ))}
            </ul>
          )}
        </li>
      ))}
    </ol>
  );
}

function Documents({ proposal }: { proposal: Extract<Proposal, { kind: "documents" }> }) {
  const kind =
    proposal.placement === "children" ? formatMessage("proposal.subDocument", "Sub-document") : formatMessage("props.document", "Document");
  return (
    <ol class="proposal__docs">
      {proposal.documents.map((d, i) => {
        const more = d.rows.length - SHOWN_DOCUMENT_ROWS;
        return (
          <li key={i} class="proposal__doc">
            <div class="proposal__doc-title">
              {`${kind}: ${d.name} (${formatMessage("props.rowCount", "{count, plural, one {# row} other {# rows}}", { count: d.rows.length })})`}
            </div>
            <ul class="proposal__rows proposal__rows--new">
              {d.rows.slice(0, SHOWN_DOCUMENT_ROWS).map((row, k) => (
                <RowLine key={k} row={{ type: row.type, data: row.data }} kind="new" />
              ))}
            </ul>
            {more > 0 && <div class="proposal__more">{formatMessage("export.untranslatable.more", "… and {count} more", { count: more })}</div>}
          </li>
        );
      })}
    </ol>
  );
}

function Findings({ proposal, onJump }: { proposal: FindingsProposal; onJump(finding: Finding): void }) {
  if (proposal.findings.length === 0) return <p class="proposal__none">{formatMessage("proposal.noProblems", "No problems found.")}</p>;
  return (
    <ul class="proposal__findings">
      {proposal.findings.map((f, i) => (
        <li key={i} class={`proposal__finding proposal__finding--${f.severity}`} data-severity={f.severity}>
          {f.index === null ? (
            "[doc]"
          ) : (
            <button type="button" class="proposal__jump" onClick={() => onJump(f)}>
              {`[${f.index}]`}
            </button>
          )}{" "}
          {f.message}
          {f.suggestion !== undefined && <div class="proposal__suggestion">{`→ ${f.suggestion}`}</div>}
        </li>
      ))}
    </ul>
  );
}

/** Whether Fix these has something to ask for. */
function canFix(proposal: FindingsProposal): boolean {
  return proposal.findings.some((f) => f.severity !== "info" || f.suggestion !== undefined);
}

function Footer({ props, proposal, state }: { props: ProposalViewProps; proposal: Proposal; state: ProposalState }) {
  const { message, busy } = props;
  const findings = proposal.kind === "findings";
  switch (state) {
    case "pending":
      return (
        <div class="proposal__actions">
          {!findings && (
            <button type="button" class="proposal__btn proposal__btn--apply" onClick={() => props.onApply(message.id)}>
              {formatMessage("proposal.apply", "Apply")}
            </button>
          )}
          {findings && canFix(proposal) && (
            <button
              type="button"
              class="proposal__btn"
              title={formatMessage("proposal.fixTitle", "Ask the assistant to propose corrections for these findings")}
              disabled={busy}
              onClick={() => props.onFix(message.id)}
            >
              {formatMessage("proposal.fix", "Fix these")}
            </button>
          )}
          <button type="button" class="proposal__btn" onClick={() => props.onDiscard(message.id)}>
            {findings ? formatMessage("proposal.dismiss", "Dismiss") : formatMessage("proposal.discard", "Discard")}
          </button>
        </div>
      );
    case "applied":
      return findings ? null : <div class="proposal__status">{formatMessage("proposal.applied", "Applied · undo with Ctrl+Z")}</div>;
    case "discarded":
      return <div class="proposal__status">{formatMessage("proposal.discarded", "Discarded")}</div>;
    case "invalid":
      return <div class="proposal__status proposal__status--error">{formatMessage("proposal.notApplicable", "Not applicable")}</div>;
  }
}

export function ProposalView(props: ProposalViewProps) {
  const { message } = props;
  const proposal = message.proposal!;
  const state = message.proposalState ?? "pending";
  const headingId = useId();
  const section = useRef<HTMLElement>(null);
  const before = useRef(state);

  // The pressed button goes away with the pending state; the focus stays on the proposal.
  useLayoutEffect(() => {
    const was = before.current;
    before.current = state;
    if (was === "pending" && state !== "pending" && section.current && !section.current.contains(document.activeElement)) {
      const focused = document.activeElement;
      if (!focused || focused === document.body) section.current.focus();
    }
  }, [state]);

  const heading =
    proposal.kind === "findings" ? formatMessage("proposal.findings", "Findings") : formatMessage("proposal.title", "Proposed change");
  return (
    <section ref={section} class={`proposal proposal--${state}`} aria-labelledby={headingId} tabIndex={-1}>
      <div class="proposal__header">
        <h3 id={headingId} class="proposal__title">
          {heading}
        </h3>
        {proposal.summary !== "" && <span class="proposal__summary">{proposal.summary}</span>}
      </div>
      {proposal.kind === "rows" && <Operations operations={proposal.operations} currentRows={props.currentRows} />}
      {proposal.kind === "documents" && <Documents proposal={proposal} />}
      {proposal.kind === "findings" && <Findings proposal={proposal} onJump={(f) => props.onJump(message, f)} />}
      <Footer props={props} proposal={proposal} state={state} />
    </section>
  );
}
