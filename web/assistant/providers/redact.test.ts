import { describe, expect, it } from "vitest";
import { ProviderHttpError } from "./errors";
import { clipRedacted, redactError, redactSecrets } from "./redact";

const KEY = "sk-proj-Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z";
const HIDDEN = "[key hidden]";

describe("redactSecrets", () => {
  it.each([
    ["the whole key", `Incorrect API key provided: ${KEY}. See your account.`, `Incorrect API key provided: ${HIDDEN}. See your account.`],
    ["the header value that carried the key, and the key", `sent "Bearer ${KEY}" (${KEY})`, `sent "${HIDDEN}" (${HIDDEN})`],
    ["an ellipsis in the middle", "Incorrect API key provided: sk-proj-Ab3…Xy4z.", `Incorrect API key provided: ${HIDDEN}.`],
    ["asterisks in the middle", "key sk-proj-********************Xy4z is wrong", `key ${HIDDEN} is wrong`],
    ["dots in the middle", "key sk-pro...4z rejected", `key ${HIDDEN} rejected`],
    ["a long stretch of the key inside other text", "token=Ef6hIj9kLm2n&x=1", `token=${HIDDEN}&x=1`],
    ["an Authorization value, whoever's", "proxy: Authorization: Bearer abc.def-123; retry", `proxy: Authorization: Bearer ${HIDDEN}; retry`],
    ["an Authorization value in JSON", '{"proxy-authorization":"Basic dXNlcjpwYXNz"}', `{"proxy-authorization":"Basic ${HIDDEN}"}`],
    ["another key is no guess to hide", "Key sk-proj-ZZZZZZZZZZZZZZZZ is invalid", "Key sk-proj-ZZZZZZZZZZZZZZZZ is invalid"],
    ["ordinary text", "Rate limit reached for requests... try again.", "Rate limit reached for requests... try again."],
    ["a start of the key ending a sentence", "Use sk-pro. Or not.", "Use sk-pro. Or not."],
  ])("%s", (_name, text, expected) => {
    expect(redactSecrets(text, KEY, [`Bearer ${KEY}`])).toBe(expected);
  });

  const b64 = (text: string) => Buffer.from(text).toString("base64");
  const every = (encode: (c: string) => string) => [...KEY].map(encode).join("");
  const hex = (c: string) => c.charCodeAt(0).toString(16).padStart(2, "0");
  it.each([
    ["base64", b64(KEY)],
    ["base64 of the header value", b64(`Bearer ${KEY}`)],
    ["base64 of a user and the key", b64(`user:${KEY}`)],
    ["base64 of JSON holding the key", b64(JSON.stringify({ apiKey: KEY }))],
    ["base64 in the URL alphabet without padding", Buffer.from(`x${KEY}`).toString("base64url")],
    ["base64 broken into lines", b64(`Bearer ${KEY}`).match(/.{1,16}/g)!.join("\r\n")],
    ["base64 with its slashes escaped as JSON does", b64(`??${KEY}??`).replace(/\//g, "\\/")],
    ["percent-encoded", every((c) => "%" + hex(c).toUpperCase())],
    ["upper-cased", KEY.toUpperCase()],
    ["split into groups of 7", KEY.match(/.{1,7}/g)!.join(" ")],
    ["zero-width spaces between its characters", [...KEY].join("\u200b")],
    ["soft hyphens and joiners between its characters", [...KEY].join("\u00ad\u2060")],
    ["\\u escapes of a body shown as it came", every((c) => "\\u00" + hex(c))],
    ["upper-cased \\u escapes with zero-width spaces escaped between them", [...KEY].map((c) => "\\u00" + hex(c).toUpperCase()).join("\\u200B")],
    ["HTML character references", every((c) => `&#${c.charCodeAt(0)};`)],
  ])("the key as %s", (_name, form) => {
    expect(redactSecrets(`Key ${form} refused.`, KEY)).toBe(`Key ${HIDDEN} refused.`);
  });

  it.each([
    ["base64 of other text", b64("sk-proj-some other key entirely 1234567890")],
    ["another key in capitals", "SK-PROJ-ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"],
    ["escaped text", "\\u0048\\u0054\\u0054\\u0050 %41%42 &#65;"],
  ])("leaves %s alone", (_name, text) => {
    expect(redactSecrets(`Seen: ${text}.`, KEY)).toBe(`Seen: ${text}.`);
  });

  it("hides a short key only where it stands as a word", () => {
    expect(redactSecrets("ollama-run failed: key ollama refused", "ollama")).toBe(`ollama-run failed: key ${HIDDEN} refused`);
  });

  it("changes nothing without a key and without an Authorization value", () => {
    expect(redactSecrets("HTTP 401: authorization required", null)).toBe("HTTP 401: authorization required");
  });
});

describe("clipRedacted", () => {
  it("keeps a mark that the limit cuts whole", () => {
    expect(clipRedacted(`abc ${HIDDEN} def`, 6)).toBe(`abc ${HIDDEN}`);
    expect(clipRedacted(`abc ${HIDDEN} def`, 3)).toBe("abc");
  });
});

describe("redactError", () => {
  it("keeps the kind and fields of the error", () => {
    const error = redactError(new ProviderHttpError(`HTTP 401: bad key ${KEY}`, 401), KEY);
    expect(error).toBeInstanceOf(ProviderHttpError);
    expect(error).toMatchObject({ message: `HTTP 401: bad key ${HIDDEN}`, status: 401, retryable: false });
  });
});
