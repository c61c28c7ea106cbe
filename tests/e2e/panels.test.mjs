// The panels beside the editor in the real application: a source image added
// through the native open dialog (a turned photo stored upright), pasted from
// the system clipboard, a text file dropped and ignored; the Pages panel
// showing the cells of the row being edited; the ASCII braille table chosen in
// the Properties panel used by a BRF export.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { answerFileDialog, appWindows, startApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const F4 = "\uE034";
const F6 = "\uE036";

// A 40 × 20 JPEG, left half red and right half blue, whose EXIF orientation
// (6) says it is shown turned a quarter clockwise: upright it is 20 × 40, red on top.
const TURNED_JPEG = `
  const done = arguments[arguments.length - 1];
  const c = new OffscreenCanvas(40, 20);
  const x = c.getContext("2d");
  x.fillStyle = "#f00"; x.fillRect(0, 0, 20, 20);
  x.fillStyle = "#00f"; x.fillRect(20, 0, 20, 20);
  c.convertToBlob({ type: "image/jpeg", quality: 0.95 }).then(async (blob) => {
    const jpeg = new Uint8Array(await blob.arrayBuffer());
    const exif = [0xff,0xe1,0,34, 0x45,0x78,0x69,0x66,0,0, 0x4d,0x4d,0,42,0,0,0,8, 0,1,
                  0x01,0x12,0,3,0,0,0,1,0,6,0,0, 0,0,0,0];
    done([...jpeg.subarray(0, 2), ...exif, ...jpeg.subarray(2)]);
  });`;

// The colours at two points of the image the Source panel shows.
const SHOWN_COLOURS = `
  const done = arguments[arguments.length - 1];
  const img = document.querySelector(".source-panel__image");
  fetch(img.src).then((r) => r.blob()).then((b) => createImageBitmap(b)).then((bitmap) => {
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const x = c.getContext("2d");
    x.drawImage(bitmap, 0, 0);
    const colour = (px, py) => {
      const [r, g, b] = x.getImageData(px, py, 1, 1).data;
      return r > 200 && b < 60 ? "red" : b > 200 && r < 60 ? "blue" : "other";
    };
    done([bitmap.width, bitmap.height, colour(10, 5), colour(10, 35)]);
  }, (e) => done(String(e)));`;

const announced = (app, text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);
const status = (app) => app.execute(`return document.querySelector(".source-panel__status")?.textContent ?? null`);

async function keys(app, text) {
  const el = await app.execute("return document.activeElement");
  await app.sendKeys(Object.values(el)[0], text);
}

describe("panels", () => {
  let app;
  let dir;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "quillet-e2e-panels-"));
    app = await startApp();
    await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA" && !!document.querySelector(".source-panel")`);
  });
  after(async () => {
    await app?.quit();
    rmSync(dir, { recursive: true, force: true });
  });

  test("an image added through the open dialog shows in the Source panel, a turned photo upright", async () => {
    const path = join(dir, "turned.jpg");
    writeFileSync(path, Buffer.from(await app.executeAsync(TURNED_JPEG)));
    await app.click(await app.findElement(".source-panel__toolbar button"));
    await answerFileDialog(app, "Open", path);
    await announced(app, "Source image added: turned.jpg");
    assert.equal(await status(app), "turned.jpg · 20×40");
    assert.equal(await app.execute(`return document.querySelector(".source-panel__image").alt`), "Source image: turned.jpg");
    assert.deepEqual(await app.executeAsync(SHOWN_COLOURS), [20, 40, "red", "blue"]);
  });

  test("an image on the system clipboard is pasted into the panel", async () => {
    const png = Buffer.from(
      await app.executeAsync(`const done = arguments[0];
        const c = new OffscreenCanvas(30, 10);
        const x = c.getContext("2d"); x.fillStyle = "#0a0"; x.fillRect(0, 0, 30, 10);
        c.convertToBlob({ type: "image/png" }).then(async (b) => done([...new Uint8Array(await b.arrayBuffer())]));`),
    );
    const file = join(dir, "green.png");
    writeFileSync(file, png);
    // xclip serves the clipboard from the background until another owner takes it.
    const copied = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-i", file], { stdio: "ignore" });
    assert.equal(copied.status, 0);
    await app.execute(`document.querySelector(".source-panel__viewport").focus()`);
    const window = appWindows(app, "Quillet", { visibleOnly: true })[0];
    execFileSync("xdotool", ["windowfocus", "--sync", window]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
    await announced(app, "Source image replaced: image.png");
    assert.equal(await status(app), "image.png · 30×10");
  });

  test("a dropped text file changes nothing", async () => {
    const before = await status(app);
    const outcome = await app.execute(`
      const area = document.querySelector(".source-panel__viewport");
      const data = new DataTransfer();
      data.items.add(new File(["hello"], "notes.txt", { type: "text/plain" }));
      area.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
      const marked = document.querySelector(".source-panel").classList.contains("source--drag-over");
      const drop = new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true });
      area.dispatchEvent(drop);
      return [marked, drop.defaultPrevented];`);
    assert.deepEqual(outcome, [true, true]);
    // A taken file makes the panel busy (its buttons disabled) at its next render,
    // before anything is read: two frames later the panel is still idle.
    assert.equal(
      await app.executeAsync(`const done = arguments[0];
        requestAnimationFrame(() => requestAnimationFrame(() =>
          done(document.querySelector('.source-panel button[title="Replace image…"]').disabled)));`),
      false,
    );
    assert.equal(await status(app), before);
    assert.equal(await app.execute(`return document.querySelector(".source-panel").classList.contains("source--drag-over")`), false);
    assert.equal(await app.execute(`return document.querySelector(".sr-announce").textContent`), "Source image replaced: image.png");
  });

  test("the Pages panel's current page shows the cells of the row being typed", async () => {
    await app.execute(`document.querySelector(".editor-row--trailing [data-content-cell] textarea").focus()`);
    await keys(app, `ahoj${ENTER}`);
    await keys(app, F6);
    await app.waitFor(`return !!document.querySelector(".pages-panel")`);
    // Back on the typed row, its page becomes the current one.
    await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea").focus()`);
    // Dark pixels where the first braille line lies (A4 landscape, margins of 20 mm), none a few lines below.
    const page = await app.waitFor(`
      const slot = document.querySelector(".pages-panel__slot--current");
      const canvas = slot?.querySelector("canvas");
      if (!canvas) return false;
      const scale = Math.min(canvas.width / 297, canvas.height / 210);
      const top = (canvas.height - 210 * scale) / 2;
      const dark = (x, y, w, h) => {
        const data = canvas.getContext("2d").getImageData(x * scale, top + y * scale, w * scale, h * scale).data;
        let n = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 160) n++;
        return n;
      };
      return dark(19, 19, 4 * 6, 7) > 0 && dark(19, 49, 4 * 6, 7) === 0 &&
        [slot.id, slot.getAttribute("aria-label"), document.querySelector(".pages-panel__count").textContent];`);
    assert.deepEqual(page, ["pages-page-0", "Page 1 (current)", "1 page · whole book"]);
  });

  test("the ASCII braille table chosen in Properties is the one a BRF export writes", async () => {
    await keys(app, F4);
    await app.waitFor(`return !!document.querySelector(".props-panel")`);
    await app.execute(`
      const select = [...document.querySelectorAll(".props-panel__field")]
        .find((f) => f.textContent.startsWith("ASCII Braille table")).querySelector("select");
      select.value = "nabcc";
      select.dispatchEvent(new Event("change", { bubbles: true }));`);
    const path = join(dir, "ahoj.brf");
    await app.execute(`window.__quilletExportBrf()`);
    await answerFileDialog(app, "Save", path);
    await announced(app, "BRF exported successfully");
    // The Czech table would write the letters in lower case.
    assert.equal(readFileSync(path, "latin1"), "AHOJ");
  });
});
