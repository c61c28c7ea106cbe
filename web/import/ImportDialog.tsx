// The import dialog: pages come in from files, the scanner, the camera, drops
// and the clipboard; tasks are marked on them; "Create documents" turns them
// into documents at the end of the book.
import { useComputed } from "@preact/signals";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { releaseWebViewMemory, speakIn, type Announce, type HostAdapter } from "../host";
import { formatMessage } from "../i18n";
import { DialogFrame } from "../output";
import { createImportDocuments, planImport } from "./createDocuments";
import { endEncoders } from "./encodePool";
import { addFilesFromDialog, dialogTitle, dropWaitingPdf, importDrop, importDroppedFiles, scanPage, waitingPdf } from "./importFiles";
import { ImportPageCanvas } from "./ImportPageCanvas";
import { ImportPageList } from "./ImportPageList";
import { ImportTaskList } from "./ImportTaskList";
import { endPdfReader } from "./pdf";
import { PdfImportDialog } from "./PdfImportDialog";
import { importSession } from "./session";
import { importStats } from "./stats";
import { forgetWaitingPages, keepPagesWaiting } from "./waitingPages";

export interface ImportDialogProps {
  host: HostAdapter;
  announce: Announce;
}

function focusIsLost(): boolean {
  const focused = document.activeElement;
  return !focused || focused === document.body || (focused as HTMLButtonElement).disabled === true;
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

// One PDF pages dialog per opened document, even when the same file is opened again.
const dialogKeys = new WeakMap<object, number>();
let lastDialogKey = 0;
function dialogKey(pdf: object): number {
  let key = dialogKeys.get(pdf);
  if (key === undefined) dialogKeys.set(pdf, (key = ++lastDialogKey));
  return key;
}

const hasFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes("Files");

function ImportHelp({ scanner }: { scanner: boolean }) {
  const paragraph = (title: string, text: string) => (
    <p>
      <b>{title}</b>
      {" — "}
      {text}
    </p>
  );
  return (
    <div class="import-dialog__help">
      {paragraph(
        formatMessage("import.help.loadTitle", "Load pages"),
        scanner
          ? formatMessage("import.help.loadScanner", "drop image or PDF files here, add them with the button above, or scan.")
          : formatMessage("import.help.load", "drop image or PDF files here or add them with the button above."),
      )}
      {paragraph(
        formatMessage("import.help.tasksTitle", "Mark tasks"),
        formatMessage(
          "import.help.tasks",
          "drag rectangles on a page; each becomes its own document with the crop as source image. A page without tasks becomes one document.",
        ),
      )}
      {paragraph(
        formatMessage("import.createDocuments", "Create documents"),
        formatMessage("import.help.create", "new documents are added at the end of the book."),
      )}
    </div>
  );
}

/** The progress, else the counts: a line of its own, so a page added or a step of progress renders it alone. */
function ImportStatus() {
  const status =
    importSession.busy.value ??
    formatMessage("import.status", "{pages, plural, one {# page} other {# pages}}, {tasks, plural, one {# task} other {# tasks}}", {
      pages: importSession.pages.value.length,
      tasks: importSession.taskCount.value,
    });
  return (
    <div class="import-dialog__status" role="status">
      {/* A new element for each text: a change of the text alone is not spoken. */}
      <div key={status}>{status}</div>
    </div>
  );
}

export function ImportDialog({ host, announce }: ImportDialogProps) {
  importStats.dialogRenders++;
  const dialog = useRef<HTMLDialogElement>(null);
  const photo = useRef<HTMLInputElement>(null);
  const live = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState(false);
  // Whether busy and whether empty, not the progress and the pages: the dialog
  // renders when those flip, not for each page or step of a long import.
  const disabled = useComputed(() => importSession.busy.value !== null).value;
  const empty = useComputed(() => importSession.pages.value.length === 0).value;
  const page = importSession.selectedPage.value;
  const pdf = waitingPdf.value;

  useLayoutEffect(
    () => () => {
      dropWaitingPdf();
      // The import lets its workers go with it: they start again with the next one.
      endEncoders();
      endPdfReader();
      // The web view keeps much of what a long import used until asked.
      releaseWebViewMemory();
    },
    [],
  );

  // The rest of the window is inert while the dialog is open, its live region too.
  const say = (message: string) => {
    const region = live.current;
    if (!region) return announce(message);
    speakIn(region, message);
  };

  const run = (work: () => Promise<unknown>) => {
    work().catch((failure) => {
      console.error("import", failure);
      void host.dialogs.alert(messageOf(failure), dialogTitle());
    });
  };

  // A source button is disabled while its pages load (and the native file
  // dialog has the focus meanwhile), so the focus falls on the page: it comes
  // back to the first new page in the list, else to the button.
  const fromSource = (work: () => Promise<unknown>, button: HTMLButtonElement | null) =>
    run(async () => {
      const before = new Set(importSession.pages.peek().map((p) => p.id));
      try {
        await work();
      } finally {
        if (focusIsLost()) {
          const added = importSession.pages.peek().find((p) => !before.has(p.id));
          if (added) importSession.selectPage(added.id);
          // Once drawn: the list with the new page, the button enabled again; a
          // dialog opened meanwhile (a PDF's pages) keeps the focus it took.
          requestAnimationFrame(() => {
            if (!focusIsLost()) return;
            const list = dialog.current?.querySelector<HTMLElement>(".import-pages");
            (added && list ? list : button)?.focus();
          });
        }
      }
    });

  const requestClose = async () => {
    if (importSession.busy.peek() !== null) return;
    const count = importSession.pages.peek().length;
    if (count > 0) {
      const question = formatMessage(
        "import.discardQuestion",
        "Discard {count, plural, one {# unprocessed page} other {# unprocessed pages}}?",
        { count },
      );
      if (!(await host.dialogs.confirm(question, dialogTitle(), { destructive: true }))) return;
    }
    importSession.close();
    await forgetWaitingPages();
  };

  const createDocuments = async () => {
    const plan = planImport(importSession.pages.peek());
    const question = formatMessage(
      "import.processQuestion",
      "{pages, plural, one {# page} other {# pages}} → {documents, plural, one {# new document} other {# new documents}} at the end of the book. Continue?",
      { pages: plan.pages, documents: plan.documents },
    );
    // The pages are kept in the autosave while the user answers, so a crash from
    // here until the documents are stored leaves them waiting for the next start.
    const kept = keepPagesWaiting(importSession.pages.peek());
    if (!(await host.dialogs.confirm(question, formatMessage("import.createDocuments", "Create documents")))) {
      await kept;
      await forgetWaitingPages();
      return;
    }
    try {
      await createImportDocuments(announce, kept);
    } catch (failure) {
      await host.dialogs.alert(messageOf(failure), dialogTitle());
      return;
    }
    importSession.close();
  };

  const onDragOver = (e: DragEvent) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    setDragging(true);
  };

  const onDragLeave = (e: DragEvent) => {
    const to = e.relatedTarget as Node | null;
    if (!to || !dialog.current?.contains(to)) setDragging(false);
  };

  const onDrop = (e: DragEvent) => {
    setDragging(false);
    if (!hasFiles(e)) return;
    e.preventDefault();
    const files = Array.from(e.dataTransfer?.files ?? []);
    run(() => importDrop(files, host));
  };

  const onPaste = (e: ClipboardEvent) => {
    const images = Array.from(e.clipboardData?.files ?? []).filter((f) => f.type.startsWith("image/"));
    if (images.length === 0) return;
    e.preventDefault();
    run(() => importDroppedFiles(images, host));
  };

  return (
    <DialogFrame
      dialogRef={dialog}
      class="import-dialog"
      label={dialogTitle()}
      focusAfter={() => document.getElementById("editor-main")}
      onClose={() => void requestClose()}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
      onPaste={onPaste}
    >
      <div class="import-dialog__bar">
        <button
          type="button"
          class="import-dialog__source"
          disabled={disabled}
          onClick={(e) => fromSource(() => addFilesFromDialog(host), e.currentTarget)}
        >
          {formatMessage("import.addFiles", "Add images / PDF…")}
        </button>
        {host.scanner && (
          <button
            type="button"
            class="import-dialog__source"
            disabled={disabled}
            onClick={(e) => fromSource(() => scanPage(host, say), e.currentTarget)}
          >
            {formatMessage("import.scan", "Scan…")}
          </button>
        )}
        <button
          type="button"
          class="import-dialog__source"
          disabled={disabled}
          title={formatMessage("import.photoTitle", "Take a photo (phones and tablets)")}
          onClick={() => photo.current?.click()}
        >
          {formatMessage("import.photo", "Photo…")}
        </button>
        <input
          ref={photo}
          type="file"
          accept="image/*"
          capture="environment"
          multiple
          hidden
          onChange={(e) => {
            const input = e.currentTarget;
            const files = Array.from(input.files ?? []);
            // Reset, so the same photo can be chosen again.
            input.value = "";
            if (files.length > 0) run(() => importDroppedFiles(files, host));
          }}
        />
        <ImportStatus />
        <button
          type="button"
          class="print-dialog__btn print-dialog__btn--ok"
          disabled={disabled || empty}
          onClick={() => run(createDocuments)}
        >
          {formatMessage("import.createDocuments", "Create documents")}
          <span aria-hidden="true"> ▸</span>
        </button>
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" disabled={disabled} onClick={() => run(requestClose)}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
      <div class="import-dialog__body">
        <div class="import-dialog__pages">
          <ImportPageList />
        </div>
        <div class="import-dialog__canvas">{page ? <ImportPageCanvas page={page} announce={say} /> : <ImportHelp scanner={!!host.scanner} />}</div>
        <div class="import-dialog__tasks">{page && <ImportTaskList page={page} />}</div>
      </div>
      {dragging && <div class="import-dialog__drop">{formatMessage("import.dropOverlay", "Drop images or PDF files")}</div>}
      <div ref={live} class="sr-announce" aria-live="polite" aria-atomic="true" />
      {pdf && (
        <PdfImportDialog
          key={dialogKey(pdf)}
          pdf={pdf}
          host={host}
          onDone={(count) => {
            dropWaitingPdf();
            say(formatMessage("import.pdfImported", "{count} page(s) imported from PDF", { count }));
          }}
          onCancel={dropWaitingPdf}
        />
      )}
    </DialogFrame>
  );
}
