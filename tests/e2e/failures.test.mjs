// A failed emboss in the real window is shown, not only spoken: the native
// message box names the printer and shows the reason, over the main window. A cancelled save
// dialog is no failure and shows nothing. The machine has no parallel port, so
// the parallel-port printer fails the way a missing embosser does.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, pollUntil, transientFor, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const ANNOUNCED = `return document.querySelector(".sr-announce")?.textContent`;
const visible = (app, title) => appWindows(app, `^${title}$`, { visibleOnly: true })[0];

async function press(app, label) {
  const button = await app.execute(
    `return [...document.querySelectorAll(".ribbon__panel .ribbon-btn")].find((b) => b.querySelector(".ribbon-btn__label")?.textContent === arguments[0]) ?? null`,
    label,
  );
  assert.ok(button, `no ribbon button ${label}`);
  await app.click(Object.values(button)[0]);
}

/** Presses `key` in the visible window titled `title` and waits for it to close. */
async function answer(app, title, key) {
  const id = await pollUntil(() => visible(app, title), `the window "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  await pollUntil(() => !visible(app, title), `"${title}" to close`);
  return id;
}

describe("failures a sighted user sees", () => {
  it("a cancelled save shows nothing; a failed emboss shows a message box naming the printer", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      const area = await app.execute("return document.activeElement");
      await app.sendKeys(Object.values(area)[0], `Ahoj${ENTER}`);
      await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 1`);
      await app.click(await app.findElement("#ribbon-tab-book"));
      await app.findElement("#ribbon-panel-book");
      const main = appWindows(app, "Quillet$", { visibleOnly: true })[0];

      await press(app, "BRF");
      await answer(app, "Save", "Escape");

      await press(app, "Parallel port (LPT)");
      await app.click(await app.findElement(".print-dialog__btn--ok"));
      const title = "Failed to print: Parallel port \\(LPT\\)";
      const box = await pollUntil(() => visible(app, title), "the failure's message box", 30000);
      assert.equal(transientFor(box), main, "the message box belongs to the main window");
      // The cancelled export would have shown its box by now.
      assert.equal(visible(app, "Failed to export BRF"), undefined);
      assert.equal(await app.execute(ANNOUNCED), "Failed to print: Parallel port (LPT)");
      // What the box shows, read off the screen: the port's mapped reason.
      const png = execFileSync("import", ["-window", box, "-resize", "200%", "png:-"]);
      const shown = execFileSync("tesseract", ["-", "-", "-l", "eng"], { input: png, encoding: "utf8", stdio: ["pipe", "pipe", "ignore"] });
      assert.match(shown, /Could not open the port \(\/dev\/.p0/, shown);

      await answer(app, title, "Return");
      assert.equal(await app.execute(ANNOUNCED), "Failed to print: Parallel port (LPT)");
    });
  });
});
