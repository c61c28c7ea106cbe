// A provider's unsuccessful HTTP answer as an error the user can read.

import { readCappedBody } from "./body";
import { clipRedacted } from "./redact";

/** Statuses worth another try: timeouts, conflicts, rate limits and server faults. */
function isRetryableStatus(status: number): boolean {
  return status === 408 || status === 409 || status === 429 || status >= 500;
}

export class ProviderHttpError extends Error {
  readonly status: number;
  readonly retryable: boolean;

  constructor(message: string, status: number) {
    super(message);
    this.name = "ProviderHttpError";
    this.status = status;
    this.retryable = isRetryableStatus(status);
  }
}

const DETAIL_LIMIT = 300;
/** An error's detail needs no more of the body than this (bytes). */
export const ERROR_BODY_LIMIT = 8 * 1024;

function detailOf(body: string): string {
  let json: unknown;
  try {
    json = JSON.parse(body);
  } catch {
    return body;
  }
  if (json !== null && typeof json === "object") {
    const { error, message } = json as { error?: unknown; message?: unknown };
    if (typeof error === "string") return error;
    if (error !== null && typeof error === "object") {
      const inner = (error as { message?: unknown }).message;
      if (typeof inner === "string") return inner;
    }
    if (typeof message === "string") return message;
  }
  return body;
}

/**
 * Reads the start of the response's body into "HTTP <status>[: <detail>]".
 * `redact` takes secrets out of the whole detail before it is shortened, so
 * no piece of one is left at the cut.
 */
export async function providerErrorFromResponse(response: Response, redact: (text: string) => string = (t) => t): Promise<ProviderHttpError> {
  let body = "";
  try {
    const { bytes, complete } = await readCappedBody(response, ERROR_BODY_LIMIT);
    // A character cut by the limit is left out rather than shown broken.
    body = new TextDecoder().decode(bytes, { stream: !complete });
  } catch {
    // An unreadable body leaves just the status.
  }
  const detail = body === "" ? "" : redact(detailOf(body));
  const message = "HTTP " + response.status + (detail === "" ? "" : ": " + clipRedacted(detail, DETAIL_LIMIT));
  return new ProviderHttpError(message, response.status);
}
