// Image bytes as base64 for the providers' JSON bodies. Encoding through a
// table of character pairs is several times faster than building a binary
// string for btoa (a 5 MB image in tens of milliseconds instead of hundreds),
// and passes no byte as a call argument, so no engine limit applies.

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const CODES = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0));

// The two characters of every 12-bit value as one 16-bit unit, laid out so
// that the first character comes first in memory on this machine.
const littleEndian = new Uint8Array(Uint16Array.of(1).buffer)[0] === 1;
const PAIRS = new Uint16Array(4096);
for (let v = 0; v < 4096; v++) {
  const first = CODES[v >> 6]!;
  const second = CODES[v & 63]!;
  PAIRS[v] = littleEndian ? first | (second << 8) : (first << 8) | second;
}

const ascii = new TextDecoder();

/** Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks). */
export function bytesToBase64(bytes: Uint8Array): string {
  const whole = bytes.length - (bytes.length % 3);
  const out = new Uint16Array((whole / 3) * 2);
  for (let i = 0, o = 0; i < whole; i += 3, o += 2) {
    const v = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o] = PAIRS[v >>> 12]!;
    out[o + 1] = PAIRS[v & 4095]!;
  }
  let text = ascii.decode(out);
  if (bytes.length - whole === 1) {
    const v = bytes[whole]! << 16;
    text += ALPHABET[v >>> 18]! + ALPHABET[(v >>> 12) & 63]! + "==";
  } else if (bytes.length - whole === 2) {
    const v = (bytes[whole]! << 16) | (bytes[whole + 1]! << 8);
    text += ALPHABET[v >>> 18]! + ALPHABET[(v >>> 12) & 63]! + ALPHABET[(v >>> 6) & 63]! + "=";
  }
  return text;
}
