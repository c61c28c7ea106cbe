// A block of the grid's rows: far from the view it keeps only its height; near
// it, it shows each row light or in full, or keeps its place with a gap.
import { computed } from "@preact/signals";
import { memo } from "preact/compat";
import { useLayoutEffect, useMemo } from "preact/hooks";
import { rowSelection } from "../book";
import { clickHandle, EditorRow } from "./editorRow";
import { sameLines, type Line } from "./gridLines";
import { LightRow } from "./lightRow";
import { FAR_ROW_HEIGHT, type NearRows } from "./nearRows";
import { uiState } from "./uiState";

interface RowBlockProps {
  start: number;
  lines: Line[];
  showBraille: boolean;
  near: NearRows;
}

/** The place of rows of a near block not yet brought near, at the height a far block gives them. */
function RowGap({ rows }: { rows: number }) {
  return <tr class="row-list__gap" aria-hidden="true" style={`height:${rows * FAR_ROW_HEIGHT}px`} />;
}

/**
 * What the block shows of each row: "f" in full, "l" light, "h" held hidden
 * (it was near since the view last rested), "-" nothing (its place kept by a
 * gap); and its selected rows. A new one follows the block's rows.
 */
function blockState(lines: readonly Line[], nearRows: NearRows) {
  const ids = new Set(lines.map((l) => l.id));
  return computed(() => {
    const wanted = new Set<string>();
    for (const id of [uiState.activeCell.value?.id, uiState.pendingEditId.value, uiState.editingCellRef.value?.id]) {
      if (id != null && ids.has(id)) wanted.add(id);
    }
    const near = nearRows.nearRowIds.value;
    const full = nearRows.fullRowIds.value;
    // A block is far while no row of it is near the view, active, to be edited or
    // shown in full: rows in full are let go at rest, as hiding them costs a frame much.
    const far = wanted.size === 0 && !lines.some((l) => near.has(l.id) || full.has(l.id));
    const pointed = nearRows.pointedRowId.value;
    if (pointed !== null && ids.has(pointed)) wanted.add(pointed);
    void nearRows.heldRowsChanged.value;
    const printing = nearRows.printing.value;
    const nearness = !far ? "near" : printing || nearRows.isHeldRow(lines[0]!.id) ? "far-held" : "far";
    // A far block's rows, if it holds them, are all hidden by the block: only a near one tells them apart.
    let shown = "";
    if (nearness === "near") {
      for (const { id } of lines) {
        shown += wanted.has(id) || full.has(id) ? "f" : near.has(id) || printing ? "l" : nearRows.isHeldRow(id) ? "h" : "-";
      }
    }
    const selection = rowSelection.selectedIds.value;
    const selected = selection.size === 0 ? "" : lines.filter((l) => selection.has(l.id)).map((l) => l.id).join("\n");
    // One text, so that the block hears of a change only when what it shows changes.
    return `${nearness}\t${shown}\t${selected}`;
  });
}

/** Lets the pointer, or a row dragged over the grid, bring up the light row under it. */
function pointAt(near: NearRows, e: Event) {
  const line = (e.target as Element | null)?.closest?.("tr[data-light-row]");
  if (line) near.pointedRowId.value = line.getAttribute("data-light-row");
}

/** A click that reaches a light row's handle before the row came up (a click without a pointer move) still selects it. */
function clickLightHandle(e: MouseEvent) {
  const target = e.target as Element | null;
  const line = target?.closest?.("tr[data-light-row]");
  if (line && target?.closest(".editor-row__cell--handle")) clickHandle(line.getAttribute("data-light-row")!, e);
}

export const RowBlock = memo(
  function RowBlock({ start, lines, showBraille, near }: RowBlockProps) {
    const stateOfBlock = useMemo(() => blockState(lines, near), [lines, near]);
    const [nearness, shown, selectedIds] = stateOfBlock.value.split("\t") as [string, string, string];
    const far = nearness !== "near";
    const selected = new Set(selectedIds.split("\n"));
    // Blocks that change between far and near, or bring rows near, change height: keep the view where it was.
    useLayoutEffect(() => near.keepAnchor(), [far, shown]);
    const children = [];
    if (nearness !== "far") {
      // A far block that holds its rows keeps them all, hidden; a near one keeps the places of rows not yet near with gaps.
      let gap = 0;
      lines.forEach((l, j) => {
        // A far block's rows are hidden by the block itself.
        const show = far ? "l" : shown[j];
        if (show === "-") {
          gap++;
          return;
        }
        if (gap) children.push(<RowGap key={`gap-${j}`} rows={gap} />);
        gap = 0;
        children.push(
          show === "f" ? (
            <EditorRow
              key={l.id}
              mark={l.mark}
              rowId={l.id}
              type={l.type}
              data={l.data}
              comment={l.comment}
              index={start + j}
              trailing={false}
              showBraille={showBraille}
            />
          ) : (
            <LightRow key={l.id} line={l} selected={selected.has(l.id)} showBraille={showBraille} held={show === "h"} />
          ),
        );
      });
      if (gap) children.push(<RowGap key="gap-end" rows={gap} />);
    }
    const onPoint = (e: Event) => pointAt(near, e);
    return (
      <tbody
        class={far ? "row-list__block row-list__block--far" : "row-list__block"}
        style={far ? `--block-height:${lines.length * FAR_ROW_HEIGHT}px` : undefined}
        onPointerOver={onPoint}
        onDragEnter={onPoint}
        onClick={clickLightHandle}
      >
        {/* A far block keeps only its height: the page holds no rows of it (but for a print, or until the view rests). */}
        {children}
      </tbody>
    );
  },
  (a: RowBlockProps, b: RowBlockProps) =>
    a.start === b.start && a.showBraille === b.showBraille && a.near === b.near && sameLines(a.lines, b.lines),
);
