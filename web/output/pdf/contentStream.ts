// A page's content stream as it is written: bytes in one growing buffer,
// numbers written digit by digit.

/** A text of ASCII as bytes. */
export const ascii = (text: string) => new TextEncoder().encode(text);

// The operators of a placement, as bytes copied in whole.
export const SHAPE_FIRST = ascii("q 1 0 0 1");
export const SHAPE_NEXT = ascii(" 1 0 0 1");
export const CM = ascii(" cm");
export const DO = ascii(" Do");
export const TD = ascii(" Td");
export const TJ = ascii(" Tj");
export const TF = ascii(" Tf");
const DIGITS = 48;

/**
 * A page's operators as bytes, written as they are drawn: a braille page
 * places hundreds of dots and letters. Placements copy prepared bytes and
 * write their numbers digit by digit, so drawing makes no texts; that kept a
 * big book's export from filling the worker's heap, and keeps the code the
 * script engine compiles for the hot path small.
 */
export class ContentBuffer {
  // One buffer passes from page to page: the document keeps its pages, and a
  // buffer each would hold tens of megabytes for a big book.
  private static spare: Uint8Array<ArrayBuffer> | null = null;
  private bytes: Uint8Array<ArrayBuffer> = new Uint8Array(0);
  length = 0;

  /** Appends a text; the operators are ASCII, anything else goes as UTF-8. */
  write(text: string): void {
    const n = text.length;
    this.room(3 * n);
    const bytes = this.bytes;
    let at = this.length;
    for (let i = 0; i < n; i++) {
      const c = text.charCodeAt(i);
      if (c >= 0x80) {
        at += this.utf8(text.slice(i), at);
        break;
      }
      bytes[at++] = c;
    }
    this.length = at;
  }

  /** Appends a space and a text: the separator of the tokens in a run. */
  token(text: string): void {
    this.write(" ");
    this.write(text);
  }

  /** Appends prepared bytes. */
  put(src: Uint8Array): void {
    this.room(src.length);
    this.bytes.set(src, this.length);
    this.length += src.length;
  }

  /** Appends a space and a whole number of thousandths as a decimal, no trailing zeros (as `String(v / 1000)`). */
  milli(v: number): void {
    this.room(24);
    const b = this.bytes;
    let at = this.length;
    b[at++] = 32;
    if (v < 0) {
      b[at++] = 45;
      v = -v;
    }
    let whole = Math.floor(v / 1000);
    let frac = v - whole * 1000;
    let digits = 1;
    for (let p = 10; p <= whole; p *= 10) digits++;
    for (let k = at + digits - 1; k >= at; k--) {
      b[k] = DIGITS + (whole % 10);
      whole = Math.floor(whole / 10);
    }
    at += digits;
    if (frac !== 0) {
      b[at++] = 46;
      b[at++] = DIGITS + Math.floor(frac / 100);
      frac %= 100;
      if (frac !== 0) {
        b[at++] = DIGITS + Math.floor(frac / 10);
        frac %= 10;
        if (frac !== 0) b[at++] = DIGITS + frac;
      }
    }
    this.length = at;
  }

  /** `use` of the bytes written, in place; the buffer is empty afterwards. */
  drain<T>(use: (bytes: Uint8Array) => T): T {
    const out = use(this.bytes.subarray(0, this.length));
    this.length = 0;
    if (this.bytes.length > (ContentBuffer.spare?.length ?? 0)) ContentBuffer.spare = this.bytes;
    this.bytes = new Uint8Array(0);
    return out;
  }

  text(): string {
    return new TextDecoder().decode(this.bytes.subarray(0, this.length));
  }

  private room(more: number): void {
    if (this.length + more > this.bytes.length) this.grow(more);
  }

  private utf8(rest: string, at: number): number {
    return new TextEncoder().encodeInto(rest, this.bytes.subarray(at)).written;
  }

  private grow(more: number): void {
    const size = Math.max(this.bytes.length * 2, this.length + more, 1 << 16);
    const spare = ContentBuffer.spare;
    let bigger: Uint8Array<ArrayBuffer>;
    if (spare && spare.length >= size) {
      bigger = spare;
      ContentBuffer.spare = null;
    } else {
      bigger = new Uint8Array(size);
    }
    bigger.set(this.bytes.subarray(0, this.length));
    this.bytes = bigger;
  }
}

/** A point in thousandths of a point, as the content stream writes it. */
export const milli = (v: number) => Math.round(v * 1000);
