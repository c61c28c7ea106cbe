// The comment button of a row and its dialog: a note on the row that only the editor shows.
import { useState } from "preact/hooks";
import { bookStore } from "../book";
import { formatMessage } from "../i18n";
import { DialogFrame } from "../output";

/** The comment button's look and names, for a row with this comment. */
export function commentButtonLook(comment: string | undefined) {
  const has = comment !== undefined && comment !== "";
  return {
    class: has ? "comment-circle comment-circle--active" : "comment-circle",
    "aria-label": has ? "Edit comment" : "Add comment",
    title: has ? comment : "Add comment",
  };
}

export function CommentButton({ rowId, comment }: { rowId: string; comment: string | undefined }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" {...commentButtonLook(comment)} onClick={() => setOpen(true)} />
      {open && <CommentDialog rowId={rowId} comment={comment ?? ""} onClose={() => setOpen(false)} />}
    </>
  );
}

function CommentDialog({ rowId, comment, onClose }: { rowId: string; comment: string; onClose: () => void }) {
  const write = (text: string) => {
    bookStore.updateItemComment(rowId, text);
    // An empty comment is no comment: the row loses the field (the autosave runs later and sees that).
    if (text === "") {
      const row = bookStore.activeNode.items.find((r) => r.id === rowId);
      if (row) delete row.comment;
    }
  };
  return (
    <DialogFrame
      class="comment-dialog"
      initialFocus="textarea"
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
      <label>
        {formatMessage("editor.comment", "Comment")}
        <textarea
          rows={4}
          placeholder={formatMessage("editor.commentPlaceholder", "Visible only in the editor…")}
          value={comment}
          onInput={(e) => write((e.currentTarget as HTMLTextAreaElement).value)}
        />
      </label>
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
