// A PDF page whose thumbnail cannot be drawn (an image too large to decode)
// says so in its tile, on screen and in the name of the tile's check box, while
// the other pages show theirs.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { answerFileDialog, startApp } from "./lib/app.mjs";
import { box, hugeImage, pdfOf } from "./lib/hostilePdfs.mjs";

const FAILED = "This page could not be shown";

async function writePdf(file) {
  writeFileSync(file, await pdfOf([box(), hugeImage(15000), box()]));
}

describe("PDF pages dialog", () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.command("POST", "/timeouts", { script: 60000 });
  });
  after(async () => {
    await app?.quit();
  });

  test("a page whose thumbnail cannot be drawn says so, visibly and by name", async () => {
    const file = join(app.tempDir, "huge.pdf");
    await writePdf(file);
    await app.click(await app.findElement(".editor-hints .ribbon-link"));
    await app.findElement("dialog.import-dialog[open]");
    await app.execute(`[...document.querySelectorAll(".import-dialog__source")].find((b) => b.textContent === "Add images / PDF…").click()`);
    await answerFileDialog(app, "Open", file);
    await app.findElement("dialog.pdf-dialog[open]");
    await app.waitFor(
      "return [...document.querySelectorAll('.pdf-dialog canvas.pdf-dialog__thumb')].filter((c) => c.width > 0).length === 2",
      { timeout: 30000 },
    );

    const tiles = await app.execute(`return [...document.querySelectorAll(".pdf-dialog__tile")].map((tile) => {
      const failed = tile.querySelector(".pdf-dialog__thumb--failed");
      const box = failed?.getBoundingClientRect();
      return failed && { text: failed.innerText.replace(/\\s+/g, " ").trim(), shown: box.width > 0 && box.height > 0 && getComputedStyle(failed).visibility === "visible" };
    })`);
    assert.deepEqual(tiles, [null, { text: `⚠ ${FAILED}`, shown: true }, null]);

    const boxes = await app.command("POST", "/elements", { using: "css selector", value: ".pdf-dialog__tile input[type=checkbox]" });
    const labels = [];
    for (const box of boxes) labels.push(await app.command("GET", `/element/${Object.values(box)[0]}/computedlabel`));
    assert.deepEqual(labels, ["1", `${FAILED} 2`, "3"]);
  });
});
