// Choosing the documents of the "selection" export scope: the document tree
// with a tri-state checkbox per document.
import { useMemo, useState } from "preact/hooks";
import { flattenDocuments, type DocumentNode } from "../book";
import { formatMessage, formatNumber } from "../i18n";
import { ModalFrame, showModal } from "./modalDialog";

export interface DocumentPickerProps {
  documents: DocumentNode[];
  initialIds: readonly string[];
  onConfirm(ids: string[]): void;
  onCancel(): void;
}

export type CheckState = "checked" | "mixed" | "unchecked";

/** Checked when the document and its whole subtree are in the set, mixed when part of it is. */
function checkState(node: DocumentNode, checked: ReadonlySet<string>): CheckState {
  const subtree = flattenDocuments([node]);
  const inSet = subtree.filter((d) => checked.has(d.id)).length;
  return inSet === subtree.length ? "checked" : inSet > 0 ? "mixed" : "unchecked";
}

function Branch({
  nodes,
  depth,
  checked,
  toggle,
}: {
  nodes: DocumentNode[];
  depth: number;
  checked: ReadonlySet<string>;
  toggle(node: DocumentNode): void;
}) {
  return (
    <ul class={depth === 0 ? "doc-picker__list" : "doc-picker__group"} role={depth === 0 ? undefined : "group"}>
      {nodes.map((node) => {
        const state = checkState(node, checked);
        const rows = node.items.length;
        return (
          <li class="doc-picker__item" key={node.id}>
            <label class="doc-picker__row" style={{ paddingLeft: `${depth * 18}px` }}>
              <input
                type="checkbox"
                checked={state === "checked"}
                indeterminate={state === "mixed"}
                onChange={() => toggle(node)}
              />
              <span class="doc-picker__name">{node.name === "" ? formatMessage("docPicker.unnamed", "(unnamed)") : node.name}</span>
              <span class="doc-picker__count">{rows === 0 ? "" : formatNumber(rows)}</span>
            </label>
            {node.children.length > 0 && <Branch nodes={node.children} depth={depth + 1} checked={checked} toggle={toggle} />}
          </li>
        );
      })}
    </ul>
  );
}

export function DocumentPicker({ documents, initialIds, onConfirm, onCancel }: DocumentPickerProps) {
  const all = useMemo(() => flattenDocuments(documents), [documents]);
  // Ids of documents deleted since the selection was made are not counted.
  const [checked, setChecked] = useState<ReadonlySet<string>>(() => {
    const known = new Set(all.map((d) => d.id));
    return new Set(initialIds.filter((id) => known.has(id)));
  });

  const toggle = (node: DocumentNode) => {
    const add = checkState(node, checked) !== "checked";
    const next = new Set(checked);
    for (const d of flattenDocuments([node])) {
      if (add) next.add(d.id);
      else next.delete(d.id);
    }
    setChecked(next);
  };

  const subtitle = (
    <>
      {formatMessage("docPicker.count", "{selected} of {total} selected", { selected: checked.size, total: all.length })}
      {" · "}
      <button type="button" class="doc-picker__link" onClick={() => setChecked(new Set(all.map((d) => d.id)))}>
        {formatMessage("docPicker.all", "All")}
      </button>
      {" / "}
      <button type="button" class="doc-picker__link" onClick={() => setChecked(new Set())}>
        {formatMessage("docPicker.none", "None")}
      </button>
    </>
  );

  return (
    <ModalFrame
      variant="doc-picker"
      title={formatMessage("docPicker.title", "Select documents")}
      subtitle={subtitle}
      okLabel={formatMessage("common.ok", "OK")}
      okDisabled={checked.size === 0}
      initialFocus=".doc-picker__list input"
      onConfirm={() => onConfirm(all.filter((d) => checked.has(d.id)).map((d) => d.id))}
      onCancel={onCancel}
    >
      <Branch nodes={documents} depth={0} checked={checked} toggle={toggle} />
    </ModalFrame>
  );
}

/** Asks for documents; the checked ids in tree order, or null when the user cancelled. */
export function pickDocuments(documents: DocumentNode[], initialIds: readonly string[]): Promise<string[] | null> {
  return showModal<string[]>((done) => (
    <DocumentPicker documents={documents} initialIds={initialIds} onConfirm={done} onCancel={() => done(null)} />
  ));
}
