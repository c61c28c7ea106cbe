// The bytes of a PDF file: numbered objects written as they are finished, a
// cross-reference table and a trailer. Objects are held as written bytes
// only, so a page's drawing costs its compressed stream and nothing more.

const encoder = new TextEncoder();

/** An indirect reference, as written inside other objects. */
export const ref = (n: number): string => `${n} 0 R`;

/** A PDF number: plain decimal notation, never an exponent. */
export function pdfNumber(v: number): string {
  if (!Number.isFinite(v)) throw new Error(`not a PDF number: ${v}`);
  if (Object.is(v, -0)) return "0";
  const text = String(v);
  return text.includes("e") ? v.toFixed(10).replace(/\.?0+$/, "") : text;
}

/** A text string: literal when it is printable ASCII, else UTF-16 with its byte order mark. */
export function pdfText(text: string): string {
  if (/^[\x20-\x7e]*$/.test(text)) return `(${text.replace(/[\\()]/g, "\\$&")})`;
  let hex = "<FEFF";
  for (let i = 0; i < text.length; i++) hex += text.charCodeAt(i).toString(16).padStart(4, "0").toUpperCase();
  return hex + ">";
}

/** A date as PDF writes it, in UTC. */
export function pdfDate(date: Date): string {
  const p = (n: number, w = 2) => String(n).padStart(w, "0");
  return `(D:${p(date.getUTCFullYear(), 4)}${p(date.getUTCMonth() + 1)}${p(date.getUTCDate())}${p(date.getUTCHours())}${p(date.getUTCMinutes())}${p(date.getUTCSeconds())}Z)`;
}

export class PdfFile {
  private readonly chunks: Uint8Array[] = [];
  private length = 0;
  // Byte offset of each object by number; -1 while it is only reserved.
  private readonly offsets: number[] = [-1];

  constructor() {
    // The binary comment tells transfer programs the file is not text.
    this.append(new Uint8Array([...encoder.encode("%PDF-1.7\n%"), 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  }

  /** A number for an object written later. */
  reserve(): number {
    this.offsets.push(-1);
    return this.offsets.length - 1;
  }

  /** Writes an object that is not a stream; `body` is its PDF text. */
  put(n: number, body: string): void {
    this.begin(n);
    this.append(encoder.encode(`${n} 0 obj\n${body}\nendobj\n`));
  }

  /** Writes a stream; `dict` holds the entries besides its length. */
  putStream(n: number, dict: string, bytes: Uint8Array): void {
    this.begin(n);
    this.append(encoder.encode(`${n} 0 obj\n<<${dict} /Length ${bytes.length}>>\nstream\n`));
    this.append(bytes);
    this.append(encoder.encode("\nendstream\nendobj\n"));
  }

  /** The whole file; `root` and `info` are the catalogue's and the information's numbers. */
  finish(root: number, info: number): Uint8Array {
    const missing = this.offsets.findIndex((o, n) => n > 0 && o < 0);
    if (missing > 0) throw new Error(`PDF object ${missing} was never written`);
    const xrefAt = this.length;
    let xref = `xref\n0 ${this.offsets.length}\n0000000000 65535 f \n`;
    for (let n = 1; n < this.offsets.length; n++) xref += `${String(this.offsets[n]).padStart(10, "0")} 00000 n \n`;
    xref += `trailer\n<</Size ${this.offsets.length} /Root ${ref(root)} /Info ${ref(info)}>>\nstartxref\n${xrefAt}\n%%EOF\n`;
    this.append(encoder.encode(xref));
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    this.chunks.length = 0;
    return out;
  }

  private begin(n: number): void {
    if (this.offsets[n] !== -1) throw new Error(`PDF object ${n} is not reserved or already written`);
    this.offsets[n] = this.length;
  }

  private append(bytes: Uint8Array): void {
    this.chunks.push(bytes);
    this.length += bytes.length;
  }
}
