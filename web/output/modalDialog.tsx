// The modal frame the printer options dialog and the document picker share,
// and a way to show one outside any component tree.
import { render, type ComponentChildren, type VNode } from "preact";
import { useId, useLayoutEffect, useRef } from "preact/hooks";
import { formatMessage } from "../i18n";

export interface ModalFrameProps {
  /** Classes after "print-dialog". */
  variant?: string;
  title: string;
  subtitle: ComponentChildren;
  okLabel: string;
  okDisabled?: boolean;
  /** The element that takes the focus when the dialog opens. */
  initialFocus: string;
  onConfirm(): void;
  onCancel(): void;
  children: ComponentChildren;
}

export function ModalFrame(props: ModalFrameProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const titleId = useId();
  const cancel = useRef(props.onCancel);
  cancel.current = props.onCancel;

  useLayoutEffect(() => {
    const el = dialog.current!;
    const before = document.activeElement;
    if (!el.open) el.showModal();
    const first = el.querySelector<HTMLElement>(props.initialFocus);
    first?.focus();
    // Typing replaces the proposed value, as in the system's own dialogs.
    if (first instanceof HTMLInputElement && (first.type === "text" || first.type === "number")) first.select();
    return () => {
      if (el.open) el.close();
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  return (
    <dialog
      ref={dialog}
      class={props.variant ? `print-dialog ${props.variant}` : "print-dialog"}
      aria-labelledby={titleId}
      // Keys typed here are the dialog's, not the editor's shortcuts.
      onKeyDown={(e) => e.stopPropagation()}
      onCancel={(e) => {
        e.preventDefault();
        cancel.current();
      }}
    >
      <h2 id={titleId} class="print-dialog__title">
        {props.title}
      </h2>
      <p class="print-dialog__subtitle">{props.subtitle}</p>
      <form
        method="dialog"
        onSubmit={(e) => {
          e.preventDefault();
          if (!props.okDisabled) props.onConfirm();
        }}
      >
        {props.children}
        <div class="print-dialog__actions">
          <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => cancel.current()}>
            {formatMessage("common.cancel", "Cancel")}
          </button>
          <button type="submit" class="print-dialog__btn print-dialog__btn--ok" disabled={props.okDisabled}>
            {props.okLabel}
          </button>
        </div>
      </form>
    </dialog>
  );
}

/**
 * Shows a dialog in a root of its own on the page; resolves with what the
 * dialog confirmed, or null when it was cancelled.
 */
export function showModal<T>(dialog: (done: (value: T | null) => void) => VNode): Promise<T | null> {
  return new Promise((resolve) => {
    const root = document.createElement("div");
    document.body.appendChild(root);
    let settled = false;
    const done = (value: T | null) => {
      if (settled) return;
      settled = true;
      render(null, root);
      root.remove();
      resolve(value);
    };
    render(dialog(done), root);
  });
}
