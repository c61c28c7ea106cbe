// The password prompt of a protected PDF: a masked field, so the password is
// never shown on the screen.
import { useState } from "preact/hooks";
import { formatMessage } from "../i18n";
import { ModalFrame, showModal } from "../output";

interface PasswordPromptProps {
  reason: "need" | "wrong";
  fileName: string;
  onConfirm(password: string): void;
  onCancel(): void;
}

function PasswordPrompt({ reason, fileName, onConfirm, onCancel }: PasswordPromptProps) {
  const [password, setPassword] = useState("");
  const label =
    reason === "wrong"
      ? formatMessage("import.pdfPasswordWrong", "Wrong password. PDF password:")
      : formatMessage("import.pdfPassword", "PDF password:");
  return (
    <ModalFrame
      variant="pdf-password"
      title={formatMessage("import.pdfTitle", "Import PDF pages")}
      subtitle={fileName}
      okLabel={formatMessage("common.ok", "OK")}
      initialFocus="input"
      onConfirm={() => onConfirm(password)}
      onCancel={onCancel}
    >
      <label class="print-dialog__field">
        <span class={reason === "wrong" ? "print-dialog__label print-dialog__error" : "print-dialog__label"} role={reason === "wrong" ? "alert" : undefined}>
          {label}
        </span>
        <input
          type="password"
          class="print-dialog__input"
          autocomplete="off"
          value={password}
          onInput={(e) => setPassword(e.currentTarget.value)}
        />
      </label>
    </ModalFrame>
  );
}

/** The password typed, or null when the user cancelled. */
export function askPdfPassword(reason: "need" | "wrong", fileName: string): Promise<string | null> {
  return showModal<string>((done) => (
    <PasswordPrompt reason={reason} fileName={fileName} onConfirm={done} onCancel={() => done(null)} />
  ));
}
