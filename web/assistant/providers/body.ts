// Reading a provider's whole answer, up to a limit: a provider may answer with
// far more than any error detail or model list needs, so reading stops at the
// limit and the connection is closed.

export interface CappedBody {
  /** At most the limit's bytes. */
  bytes: Uint8Array;
  /** False when the body was longer than the limit (the rest was left unread). */
  complete: boolean;
}

/** Reads the body up to `limit` bytes; a longer body is cancelled, so its connection closes. */
export async function readCappedBody(response: Response, limit: number): Promise<CappedBody> {
  const body = response.body;
  if (!body) return { bytes: new Uint8Array(0), complete: true };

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
