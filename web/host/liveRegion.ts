// Speaking a message through a polite live region.

/**
 * Puts a message into a live region so that a screen reader speaks it. The
 * web view sends no accessibility event when only a region's text changes,
 * but it does when an element is added to it: each message is a new block
 * element, the earlier ones removed, so the region's text is the last
 * message. The region is emptied at once and the message added on the next
 * frame; a repeated message is a new element and is spoken again.
 * `current` says whether the region is still the one to speak through.
 */
export function speakIn(region: HTMLElement, message: string, current: () => boolean = () => true): void {
  region.replaceChildren();
  requestAnimationFrame(() => {
    if (!region.isConnected || !current()) return;
    const line = region.ownerDocument.createElement("div");
    line.textContent = message;
    region.replaceChildren(line);
  });
}
