// The provider keys as the Secret Service's own tool finds them.
import { execFileSync } from "node:child_process";

/** The key stored for a provider in the keyring, or null when none is. */
export function keyringEntry(providerId) {
  try {
    return execFileSync("secret-tool", ["lookup", "service", "Quillet.Assistant", "username", providerId], { encoding: "utf8" });
  } catch (e) {
    if (e.code === "ENOENT") throw e;
    return null;
  }
}
