// Reading a provider's whole answer, up to a limit: a provider may answer with
// far more than any error detail or model list needs, and what is past the
// limit is never read from the connection.

export interface CappedBody {
  /** At most the limit's bytes. */
  bytes: Uint8Array;
  /** False when the body was longer than the limit (the rest was not read). */
  complete: boolean;
}

function declaredLength(response: Response): number | null {
  const value = response.headers.get("content-length");
  if (value === null || !/^\d+$/.test(value.trim())) return null;
  return Number(value);
}

/** Reads the body up to `limit` bytes; a longer body is cancelled, so its connection closes. */
export async function readCappedBody(response: Response, limit: number): Promise<CappedBody> {
  const body = response.body;
  if (!body) return { bytes: new Uint8Array(0), complete: true };
  const declared = declaredLength(response);
  if (declared !== null && declared > limit) {
    await body.cancel().catch(() => {});
    return { bytes: new Uint8Array(0), complete: false };
  }

  const reader = body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  let complete = true;
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      if (size + value.byteLength > limit) {
        chunks.push(value.subarray(0, limit - size));
        size = limit;
        complete = false;
        break;
      }
      chunks.push(value);
      size += value.byteLength;
    }
  } finally {
    if (!complete) await reader.cancel().catch(() => {});
    reader.releaseLock();
  }

  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return { bytes, complete };
}
