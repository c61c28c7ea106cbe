// The page side of the bridge, injected into the app's main frame only.
#include "framework/wire.h"
#include "gtk_webkitgtk.h"

namespace quillet::framework::gtk {

// Builds the JavaScript that gives the app's page its way to call native commands, with the
// origin, key, flags and header names spliced between raw string pieces. The script leaves early
// in a subframe, on another origin or without the message handler; otherwise it defines one
// frozen, non-replaceable object on the window. A call goes out either through post, as a message
// with byte arrays turned to base64, or through send, as a POST that carries one byte array raw.
// Both resolve to a decoded answer, and events from the native side arrive through emit, which
// drops them until a sink is set.
std::string bridge_script(const Application& app) {
  // Compared with location.origin by strict inequality, so it must have exactly that form, without
  // a trailing slash, or the script stops at its first line.
  const std::string origin = app.settings().origin();
  // Ends up as a constant inside the script's closure, not as a property of the bridge object;
  // post sends it as a message field and send as a header.
  const std::string& key = app.invoke_key();
  const bool automation = app.automation();
  // Spliced in as a JavaScript expression, so no failure becomes the bare word null and a text
  // becomes a quoted literal. The last dump argument escapes non-ASCII characters too; quotes and
  // line breaks in the text therefore cannot end the literal early.
  const std::string data_folder_failure =
      app.data_dir_failure().empty() ? "null" : Json(app.data_dir_failure()).dump(-1, ' ', true);
  // In toB64, slices of 0x8000 bytes keep the argument count of apply within engine limits: 100000
  // bytes take four calls. The decoder treats an object as bytes only if the marker is its sole
  // key and holds a string. In send, the first byte array in key order becomes the body, and
  // further ones stay in the arguments header as base64.
  return R"JS((() => {
  if (window.top !== window || location.origin !== ")JS" + origin + R"JS(") return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         std::string(kMessageHandler) + R"JS(;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const key = ")JS" + key + R"JS(";
  const B = ")JS" + std::string(kBytesMarker) + R"JS(";
  const toB64 = (u8) => {
    if (u8.toBase64) return u8.toBase64();
    let s = "";
    for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const fromB64 = (s) => {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);
    const bin = atob(s);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  };
  const encode = (v) => {
    if (v instanceof ArrayBuffer) return { [B]: toB64(new Uint8Array(v)) };
    if (ArrayBuffer.isView(v)) return { [B]: toB64(new Uint8Array(v.buffer, v.byteOffset, v.byteLength)) };
    if (Array.isArray(v)) return v.map(encode);
    if (v && typeof v === "object") {
      const o = {};
      for (const k of Object.keys(v)) o[k] = encode(v[k]);
      return o;
    }
    return v;
  };
  const decode = (v) => {
    if (Array.isArray(v)) return v.map(decode);
    if (v && typeof v === "object") {
      const keys = Object.keys(v);
      if (keys.length === 1 && keys[0] === B && typeof v[B] === "string") return fromB64(v[B]);
      for (const k of keys) v[k] = decode(v[k]);
    }
    return v;
  };
  // Captured before any page script runs: later replacements are not used.
  const nativeFetch = window.fetch.bind(window);
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  let sink = null;
  const ipc = Object.freeze({
    // The byte channel: a byte-array argument travels as the raw request body and
    // a byte answer comes back as the raw response body (large files).
    async send(message) {
      const args = message.args ?? {};
      const rest = {};
      let body = null;
      let bodyArg = null;
      for (const k of Object.keys(args)) {
        if (bodyArg === null && isBytes(args[k])) { body = args[k]; bodyArg = k; } else rest[k] = args[k];
      }
      // Whatever carries the key has no prototype: a getter the page puts on
      // Object.prototype never runs with it as `this`.
      const headers = { __proto__: null, ")JS" + std::string(kKeyHeader) + R"JS(": key,
                        ")JS" + std::string(kArgsHeader) + R"JS(": encodeURIComponent(JSON.stringify(encode(rest))) };
      if (bodyArg !== null) headers[")JS" + std::string(kBodyArgHeader) + R"JS("] = bodyArg;
      const res = await nativeFetch(")JS" + std::string(kStreamPath) + R"JS(" + encodeURIComponent(String(message.cmd)),
                                    { __proto__: null, method: "POST", headers, body });
      if (res.headers.get(")JS" + std::string(kAnswerHeader) + R"JS(") === "bytes") return { ok: new Uint8Array(await res.arrayBuffer()) };
      return decode(await res.json());
    },
    post(message) {
      return post({ __proto__: null, cmd: String(message.cmd), args: encode(message.args ?? {}), key, top: window.top === window })
        .then(decode);
    },
    setEventSink(fn) { sink = fn; },
    emit(event, payload) { if (sink) sink(event, payload); },
    automation: )JS" + (automation ? "true" : "false") + R"JS(,
    // Why the web view's data folder could not be made at start, or null.
    dataFolderFailure: )JS" + data_folder_failure + R"JS(,
  });
  Object.defineProperty(window, "__QUILLET_IPC__", { value: ipc, writable: false, configurable: false });
})();)JS";
}

}  // namespace quillet::framework::gtk
