// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BookStore, MemoryAutosaveStore } from "../book";
import type { PreparedImage } from "./bookPort";
import { SourceView } from "./SourceView";
import { fakeHost } from "./testing";

let store: BookStore;
let host: ReturnType<typeof fakeHost> & { alerts: [string, string][]; chosen: { path: string; data: Uint8Array } | null };
let said: string[];
let root: HTMLElement;
// Images come out of normalisation 1000 × 500, unless the bytes say "bad".
const normalise = vi.fn(async (bytes: Uint8Array, mime: string | null): Promise<PreparedImage> => {
  if (bytes[0] === 0) throw new Error("Not a readable image");
  return { bytes, mime: mime ?? "image/jpeg", width: 1000, height: 500 };
});

beforeEach(() => {
  store = new BookStore({ storage: new MemoryAutosaveStore(), restore: false });
  const alerts: [string, string][] = [];
  host = Object.assign(fakeHost([]), { alerts, chosen: null });
  host.fileSystem.openFile = async (filters) => {
    expect(filters).toEqual([{ name: "Images", extensions: ["png", "jpg", "jpeg", "webp"] }]);
    return host.chosen;
  };
  host.dialogs.alert = async (message, title) => void alerts.push([message, title]);
  said = [];
  normalise.mockClear();
  // The image area is 216 × 1016 px: a 1000 × 500 image fits at 20 %.
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(216);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(1016);
  root = document.createElement("div");
  document.body.appendChild(root);
  act(() => render(<SourceView host={host} announce={(m) => said.push(m)} store={store} normalise={normalise} />, root));
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.restoreAllMocks();
});

const button = (label: string) =>
  [...root.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent!.includes(label) || b.getAttribute("aria-label") === label)!;
const status = () => root.querySelector(".source-panel__status")?.textContent ?? null;
const image = () => root.querySelector<HTMLImageElement>(".source-panel__image");
const settle = () => act(async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
});
async function addFromDialog(path: string, data = Uint8Array.of(1, 2, 3)) {
  host.chosen = { path, data };
  act(() => root.querySelector<HTMLButtonElement>(".source-panel__toolbar button")!.click());
  await settle();
}
function transfer(type: "paste" | "drop", file: File | null) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const items = file ? [{ kind: "file", type: file.type, getAsFile: () => file }] : [{ kind: "string", type: "text/plain", getAsFile: () => null }];
  Object.defineProperty(event, type === "paste" ? "clipboardData" : "dataTransfer", { value: { items, files: file ? [file] : [] } });
  act(() => void root.querySelector(".source-panel__viewport")!.dispatchEvent(event));
  return event;
}

describe("source panel", () => {
  it("adds and replaces the image through the open dialog", async () => {
    expect(root.querySelector(".source-panel__empty")!.textContent).toBe(
      "No source image for Document 1.Use Add…, paste an image (Ctrl+V) or drop a file here.",
    );
    host.chosen = null;
    act(() => button("Add…").click());
    await settle();
    expect(normalise).not.toHaveBeenCalled();

    await addFromDialog("C:\\scans\\page 1.JPG");
    expect(normalise).toHaveBeenCalledWith(Uint8Array.of(1, 2, 3), "image/jpeg");
    expect(store.activeNode.source).toMatchObject({ mime: "image/jpeg", width: 1000, height: 500, rotation: 0, name: "page 1.JPG" });
    expect(said).toEqual(["Source image added: page 1.JPG"]);
    expect(image()!.alt).toBe("Source image: page 1.JPG");
    expect(status()).toBe("page 1.JPG · 1000×500");

    // An unfamiliar extension leaves the type to the decoder.
    await addFromDialog("/tmp/scan.tif", Uint8Array.of(4));
    expect(normalise).toHaveBeenLastCalledWith(Uint8Array.of(4), null);
    expect(said[1]).toBe("Source image replaced: scan.tif");
    // The first image is no longer used by any document: its asset is gone.
    expect(store.assets.value.size).toBe(1);
  });

  it("keeps the previous image when the new one cannot be used", async () => {
    await addFromDialog("a.png");
    await addFromDialog("b.png", Uint8Array.of(0));
    expect(host.alerts).toEqual([["Could not use this image: Not a readable image", "Source image"]]);
    expect(store.activeNode.source?.name).toBe("a.png");
    expect(button("Replace…").disabled).toBe(false);
  });

  it("takes a pasted or dropped image and ignores other files", async () => {
    const paste = transfer("paste", null);
    expect(paste.defaultPrevented).toBe(false);
    const text = transfer("drop", new File(["hello"], "notes.txt", { type: "text/plain" }));
    expect(text.defaultPrevented).toBe(true);
    await settle();
    expect(store.activeNode.source).toBeUndefined();

    expect(transfer("paste", new File([Uint8Array.of(7)], "image.png", { type: "image/png" })).defaultPrevented).toBe(true);
    await settle();
    expect(store.activeNode.source).toMatchObject({ mime: "image/png", name: "image.png" });
    transfer("drop", new File([Uint8Array.of(8)], "photo.gif", { type: "image/gif" }));
    await settle();
    expect(normalise).toHaveBeenLastCalledWith(Uint8Array.of(8), "image/gif");
    expect(said).toEqual(["Source image added: image.png", "Source image replaced: photo.gif"]);
  });

  it("removes the image only when the user says yes", async () => {
    await addFromDialog("a.png");
    host.dialogs.confirm = vi.fn(async () => false);
    await act(async () => button("Remove image").click());
    expect(host.dialogs.confirm).toHaveBeenCalledWith('Remove the source image of "Document 1"?', "Remove source image");
    expect(store.activeNode.source).toBeDefined();
    host.dialogs.confirm = async () => true;
    await act(async () => button("Remove image").click());
    expect(store.activeNode.source).toBeUndefined();
    expect(store.assets.value.size).toBe(0);
    expect(said.at(-1)).toBe("Source image removed");
  });

  it("turns and zooms the image by buttons, keys and the wheel", async () => {
    await addFromDialog("a.png");
    const zoom = () => root.querySelector(".source-panel__zoom")!.textContent;
    const size = () => [image()!.style.width, image()!.style.height];
    expect(zoom()).toBe("Fit 20%");
    expect(size()).toEqual(["200px", "100px"]);

    act(() => button("Rotate right").click());
    expect(status()).toBe("a.png · 1000×500 · 90°");
    expect(image()!.style.transform).toBe("translate(-50%, -50%) rotate(90deg)");
    // On its side the image is 500 wide: it fits at 40 %, the stage turned with it.
    expect(zoom()).toBe("Fit 40%");
    expect(root.querySelector<HTMLElement>(".source-panel__stage")!.style.width).toBe("200px");

    const keys = (key: string) =>
      act(() => void root.querySelector(".source-panel__viewport")!.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true })));
    keys("=");
    expect(zoom()).toBe("50%");
    keys("-");
    keys("-");
    expect(zoom()).toBe("25%");
    keys("-");
    expect(zoom()).toBe("25%");
    keys("0");
    expect(zoom()).toBe("Fit 40%");
    const wheel = new WheelEvent("wheel", { deltaY: -1, cancelable: true });
    Object.defineProperty(wheel, "ctrlKey", { value: true });
    act(() => void root.querySelector(".source-panel__viewport")!.dispatchEvent(wheel));
    expect(wheel.defaultPrevented).toBe(true);
    expect(zoom()).toBe("50%");
    act(() => button("Rotate left").click());
    act(() => button("50%").click());
    expect(zoom()).toBe("Fit 20%");
    act(() => button("Fit 20%").click());
    expect(zoom()).toBe("100%");

    // Another document starts at fit again.
    const other = store.addDocument();
    act(() => store.setActiveDocument(other));
    expect(image()).toBeNull();
    act(() => store.setActiveDocument(store.book.value.documents[0].id));
    expect(zoom()).toBe("Fit 20%");
  });
});
