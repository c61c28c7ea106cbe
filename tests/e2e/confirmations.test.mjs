// Destructive questions in the real application: Return, the key a fast
// typist presses without reading, keeps what the question would destroy.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, pollUntil, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const NAMES = `return [...document.querySelectorAll(".doc-tree__name")].map((n) => n.textContent);`;

/** Presses `key` in the native question titled `title` and waits for it to close. */
async function answer(app, title, key) {
  const id = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the question "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true }).length === 0, `"${title}" to close`);
}

describe("destructive confirmations", () => {
  it("Return on the delete question keeps the document", async () => {
    await withApp(async (app) => {
      await app.click(await app.findElement('button[aria-label="New document"]'));
      // The name field may be drawn again just after it appears: type into the one that stays.
      await pollUntil(
        () => app.findElement("input.doc-tree__rename").then((field) => app.sendKeys(field, `Kapitola${ENTER}`)).then(() => true, () => false),
        "the new document's name field",
      );
      await app.waitFor(`${NAMES.replace("return ", "const n = ")} return n.length === 2 && n[1] === "Kapitola";`);

      await app.click(await app.findElement('button[aria-label="Delete document"]'));
      await answer(app, "Delete Document", "Return");
      assert.deepEqual(await app.execute(NAMES), ["Document 1", "Kapitola"]);

      // The question still deletes when its button is chosen.
      await app.click(await app.findElement('button[aria-label="Delete document"]'));
      await answer(app, "Delete Document", "alt+o");
      await app.waitFor(`${NAMES.replace("return ", "const n = ")} return n.length === 1;`);
    });
  });
});
