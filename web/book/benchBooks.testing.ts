// Generated books for the benchmarks.
import { createDocumentNode, type Book, type DocumentNode, createBook } from "./model";
import { newRowId } from "./ids";

const TYPES = ["text", "heading1", "math", "text", "text", "chemistry"];

function generatedDocuments(rows: number, rowsPerDocument: number): DocumentNode[] {
  const docs: DocumentNode[] = [];
  for (let i = 0; i < rows; i++) {
    if (i % rowsPerDocument === 0) docs.push(createDocumentNode(`Exercise ${docs.length + 1}`));
    docs[docs.length - 1]!.items.push({
      id: newRowId(),
      type: TYPES[i % TYPES.length]!,
      data: `Row ${i}: Vypočítej obsah obdélníku o stranách ${i % 97} cm a ${(i * 7) % 89} cm.`,
      ...(i % 10 === 0 ? { comment: "check" } : {}),
    });
  }
  return docs;
}

export function generatedBook(rows: number, rowsPerDocument: number): Book {
  return { ...createBook(), name: `Book of ${rows} rows`, documents: generatedDocuments(rows, rowsPerDocument) };
}

export function randomBytes(n: number, seed = 1): Uint8Array {
  const out = new Uint8Array(n);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = x & 0xff;
  }
  return out;
}
