const CHUNK = 8192;
let utf16: TextDecoder | undefined;

/**
 * A string from UTF-16 code units, copied exactly. Pass `hasSurrogates`
 * false only when no unit is a surrogate: the decoder, which is much faster,
 * would turn a lone one into U+FFFD.
 */
export function stringFromUnits(units: Uint16Array, hasSurrogates = true): string {
  if (!hasSurrogates) {
    utf16 ??= new TextDecoder("utf-16le");
    return utf16.decode(units);
  }
  let out = "";
  for (let start = 0; start < units.length; start += CHUNK) {
    out += String.fromCharCode.apply(null, units.subarray(start, start + CHUNK) as unknown as number[]);
  }
  return out;
}

export function isSurrogate(code: number): boolean {
  return (code & 0xf800) === 0xd800;
}
