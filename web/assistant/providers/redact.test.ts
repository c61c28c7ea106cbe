import { describe, expect, it } from "vitest";
import { ProviderHttpError } from "./errors";
import { redactError, redactSecrets } from "./redact";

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

  it("hides a short key only where it stands as a word", () => {
    expect(redactSecrets("ollama-run failed: key ollama refused", "ollama")).toBe(`ollama-run failed: key ${HIDDEN} refused`);
  });

  it("changes nothing without a key and without an Authorization value", () => {
    expect(redactSecrets("HTTP 401: authorization required", null)).toBe("HTTP 401: authorization required");
  });
});

describe("redactError", () => {
  it("keeps the kind and fields of the error", () => {
    const error = redactError(new ProviderHttpError(`HTTP 401: bad key ${KEY}`, 401), KEY);
    expect(error).toBeInstanceOf(ProviderHttpError);
    expect(error).toMatchObject({ message: `HTTP 401: bad key ${HIDDEN}`, status: 401, retryable: false });
  });
});
