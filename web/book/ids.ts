// Run-time identifiers: compared whole, unique within the open book.

let counter = 0;

function randomDigits(): string {
  // Base-36 digits of a fraction in [0, 1) without the leading "0.".
  return Math.random().toString(36).slice(2);
}

export function newDocumentId(): string {
  return `doc-${Date.now()}-${++counter}-${randomDigits().slice(0, 6)}`;
}

/** Id of a row read from a file or the autosave, pasted, or made by the assistant. */
export function newRowId(): string {
  return `row-${Date.now()}-${++counter}`;
}

/** Id of a new empty row made in the editor. */
export function newEditorRowId(): string {
  return `row-${Date.now()}-${randomDigits()}`;
}

export function newTrailingRowId(): string {
  return `trailing-${Date.now()}-${randomDigits()}`;
}
