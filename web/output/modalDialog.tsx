// The frame every modal dialog is drawn in, the confirm-or-cancel form the
// printer options dialog, the document picker and other questions share, and a
// way to show one outside any component tree.
import { render, type ComponentChildren, type DialogHTMLAttributes, type RefObject, type VNode } from "preact";
import { useId, useLayoutEffect, useRef } from "preact/hooks";
import { formatMessage } from "../i18n";

export interface DialogFrameProps extends Omit<DialogHTMLAttributes<HTMLDialogElement>, "class" | "title" | "label" | "onCancel" | "onKeyDown"> {
  class: string;
  /** The heading: it names the dialog, or describes it when `label` names it. */
  title?: ComponentChildren;
  /** The dialog's name, when that is not its heading. */
  label?: string;
  /** What takes the focus as the dialog opens (a text field with its text selected); else the web view's choice. */
  initialFocus?: string;
  /** Where the focus goes when the dialog closes and what had it before is gone. */
  focusAfter?: () => HTMLElement | null;
  /** Escape, the dialog's own close: the owner closes the dialog by no longer drawing it. */
  onClose(): void;
  dialogRef?: RefObject<HTMLDialogElement | null>;
  children?: ComponentChildren;
}

/**
 * A native dialog shown modal while it is drawn. Keys typed in it stay its
 * own, not the editor's shortcuts; closing gives the focus back to what had it.
 */
export function DialogFrame({ class: cls, title, label, initialFocus, focusAfter, onClose, dialogRef, children, ...rest }: DialogFrameProps) {
  const dialog = useRef<HTMLDialogElement | null>(null);
  const titleId = useId();
  const close = useRef(onClose);
  close.current = onClose;
  const after = useRef(focusAfter);
  after.current = focusAfter;

  useLayoutEffect(() => {
    const el = dialog.current!;
    const before = document.activeElement;
    if (!el.open) el.showModal?.();
    if (initialFocus) {
      const first = el.querySelector<HTMLElement>(initialFocus);
      first?.focus();
      // Typing replaces the proposed value, as in the system's own dialogs.
      if (first instanceof HTMLInputElement && (first.type === "text" || first.type === "number")) first.select();
    }
    return () => {
      if (el.open) el.close();
      if (before instanceof HTMLElement && before.isConnected && before !== document.body) before.focus();
      else after.current?.()?.focus();
    };
  }, []);

  const named = title !== undefined && label === undefined;
  return (
    <dialog
      {...rest}
      ref={(el) => {
        dialog.current = el;
        if (dialogRef) dialogRef.current = el;
      }}
      class={cls}
      aria-label={label}
      aria-labelledby={named ? titleId : undefined}
      aria-describedby={title !== undefined && !named ? titleId : undefined}
      onKeyDown={(e) => e.stopPropagation()}
      onCancel={(e) => {
        e.preventDefault();
        close.current();
      }}
    >
      {title !== undefined && (
        <h2 id={titleId} class="print-dialog__title">
          {title}
        </h2>
      )}
      {children}
    </dialog>
  );
}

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

/** A question in the dialog frame: its fields, Cancel (also Escape) and a confirming button. */
export function ModalFrame(props: ModalFrameProps) {
  return (
    <DialogFrame
      class={props.variant ? `print-dialog ${props.variant}` : "print-dialog"}
      title={props.title}
      initialFocus={props.initialFocus}
      onClose={props.onCancel}
    >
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
          <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => props.onCancel()}>
            {formatMessage("common.cancel", "Cancel")}
          </button>
          <button type="submit" class="print-dialog__btn print-dialog__btn--ok" disabled={props.okDisabled}>
            {props.okLabel}
          </button>
        </div>
      </form>
    </DialogFrame>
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
