// The comment button of a row and its dialog: a note on the row that only the editor shows.
import { useId } from "preact/hooks";
import { bookStore } from "../book";
import { formatMessage } from "../i18n";
import { DialogFrame } from "../output";
import { cellElement, focusNextCell, focusNextColumn, focusNextRow, focusPreviousCell, focusPreviousRow } from "./cellFocus";
import { uiState } from "./uiState";

/** The comment button's look and names, for a row with this comment. */
export function commentButtonLook(comment: string | undefined) {
  const has = comment !== undefined && comment !== "";
  const add = formatMessage("editor.commentAdd", "Add comment");
  return {
    class: has ? "comment-circle comment-circle--active" : "comment-circle",
    "aria-label": has ? formatMessage("editor.commentEdit", "Edit comment") : add,
    title: has ? comment : add,
  };
}

/** Opens the comment dialog of a row of the active document. */
export function openComment(rowId: string): void {
  if (bookStore.activeNode.items.some((r) => r.id === rowId)) uiState.commentRowId.value = rowId;
}

/** The row's first cell in the grid: the arrows and Tab move from it like from the others. */
export function CommentButton({ rowId, comment }: { rowId: string; comment: string | undefined }) {
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const go = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    if (e.key === "ArrowRight") go(() => focusNextColumn(rowId, "comment"));
    else if (e.key === "ArrowLeft") e.preventDefault();
    else if (e.key === "ArrowDown") go(() => focusNextRow(rowId, "comment"));
    else if (e.key === "ArrowUp") go(() => focusPreviousRow(rowId, "comment"));
    else if (e.key === "Tab") go(() => (e.shiftKey ? focusPreviousCell(rowId, "comment") : focusNextCell(rowId, "comment")));
  };
  return (
    <button
      type="button"
      {...commentButtonLook(comment)}
      data-comment-cell={rowId}
      // The grid moves the focus cell by cell itself, as for the other cells.
      tabIndex={-1}
      onKeyDown={onKeyDown}
      onClick={() => openComment(rowId)}
    />
  );
}

/** The open comment dialog, if any: drawn beside the grid, so it stays while its row scrolls away. */
export function OpenCommentDialog() {
  const rowId = uiState.commentRowId.value;
  if (rowId === null) return null;
  const rows = bookStore.document.value.items;
  const index = rows.findIndex((r) => r.id === rowId);
  if (index < 0) return null;
  return <CommentDialog key={rowId} rowId={rowId} row={index + 1} comment={rows[index]!.comment ?? ""} onClose={() => (uiState.commentRowId.value = null)} />;
}

interface CommentDialogProps {
  rowId: string;
  /** The row's position, from 1. */
  row: number;
  comment: string;
  onClose: () => void;
}

function CommentDialog({ rowId, row, comment, onClose }: CommentDialogProps) {
  const fieldId = useId();
  const write = (text: string) => {
    bookStore.updateItemComment(rowId, text);
    // An empty comment is no comment: the row loses the field (the autosave runs later and sees that).
    if (text === "") {
      const item = bookStore.activeNode.items.find((r) => r.id === rowId);
      if (item) delete item.comment;
    }
  };
  return (
    <DialogFrame
      class="comment-dialog"
      title={formatMessage("editor.commentTitle", "Comment on row {row}", { row })}
      initialFocus="textarea"
      // Opened by a click whose button did not keep the focus: back to the row's comment button.
      focusAfter={() => cellElement(rowId, "comment")}
      onClose={onClose}
      // A click on the backdrop lands on the dialog itself, outside its box.
      onClick={(e) => {
        const el = e.currentTarget;
        if (e.target === el) {
          const box = el.getBoundingClientRect();
          const inside = e.clientX >= box.left && e.clientX <= box.right && e.clientY >= box.top && e.clientY <= box.bottom;
          if (!inside || box.width === 0) onClose();
        }
      }}
    >
      {/* The label names the field alone; the placeholder stays a hint. */}
      <label class="comment-dialog__label" for={fieldId}>
        {formatMessage("editor.comment", "Comment")}
      </label>
      <textarea
        id={fieldId}
        rows={4}
        placeholder={formatMessage("editor.commentPlaceholder", "Visible only in the editor…")}
        value={comment}
        onInput={(e) => write((e.currentTarget as HTMLTextAreaElement).value)}
      />
      <div class="comment-dialog__actions">
        {comment !== "" && (
          <button
            type="button"
            class="comment-dialog__delete"
            onClick={() => {
              write("");
              onClose();
            }}
          >
            {formatMessage("common.remove", "Remove")}
          </button>
        )}
        <button type="button" class="comment-dialog__save" onClick={onClose}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
    </DialogFrame>
  );
}
