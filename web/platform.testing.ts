// What the web view's engine gives the app and Node 20, which runs the tests,
// lacks: Uint8Array's toBase64, made here from Buffer only where it is missing.
/// <reference lib="esnext.typedarrays" />
import { Buffer } from "node:buffer";

if (typeof Uint8Array.prototype.toBase64 !== "function") {
  Object.defineProperty(Uint8Array.prototype, "toBase64", {
    configurable: true,
    writable: true,
    value(this: Uint8Array, options: { alphabet?: "base64" | "base64url"; omitPadding?: boolean } = {}): string {
      const bytes = Buffer.from(this.buffer, this.byteOffset, this.byteLength);
      const text = bytes.toString("base64").replace(/=+$/, "");
      const padded = options.omitPadding ? text : text.padEnd(Math.ceil(text.length / 4) * 4, "=");
      return options.alphabet === "base64url" ? padded.replace(/\+/g, "-").replace(/\//g, "_") : padded;
    },
  });
}
