// The application frame in the real application: title, docks, panel keys,
// the documents tree over the real autosave, the close guard and the language.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { appWindows, closeWindow as pressCloseButton, pollUntil as waitUntil, startApp, windowName, withApp } from "./lib/app.mjs";

const F9 = "\uE039";
const ENTER = "\uE007";
const END = "\uE010";
const HOME = "\uE011";
const TITLE_SUFFIX = " \u2013 Quillet";

const windowsNamed = (app, name) => appWindows(app, name);

const liveRegionSays = (app, text) =>
  app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);

// True once the autosave holds a document skeleton naming the text.
const AUTOSAVE_HOLDS = `
  const [text, done] = arguments;
  const open = indexedDB.open("quillet");
  open.onerror = () => done(false);
  open.onsuccess = () => {
    const db = open.result;
    try {
      const get = db.transaction("book").objectStore("book").get("current");
      get.onsuccess = () => { db.close(); done(JSON.stringify(get.result ?? null).includes(text)); };
      get.onerror = () => { db.close(); done(false); };
    } catch (e) { db.close(); done(false); }
  };`;

describe("application frame", () => {
  it("starts untitled with the documents dock on the left", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.title === ${JSON.stringify(`Untitled${TITLE_SUFFIX}`)}`);
      await waitUntil(() => windowsNamed(app, "Quillet").some((id) => windowName(id) === `Untitled${TITLE_SUFFIX}`), "native title");
      const docks = await app.execute(`
        const measure = (side) => {
          const dock = document.querySelector(".panel-dock--" + side);
          return dock && { width: dock.getBoundingClientRect().width,
                           tabs: [...dock.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute("aria-label")) };
        };
        return { left: measure("left"), right: measure("right") };`);
      assert.equal(docks.left.width, 240);
      assert.deepEqual(docks.left.tabs, ["Documents"]);
      // The right dock shows whichever right-side panels this build registers, at
      // the default width of the first of them (Source 360, else Assistant 380).
      if (docks.right) assert.equal(docks.right.width, docks.right.tabs[0] === "Assistant" ? 380 : 360);
      // End on the handle widens the dock as far as the editor (680 px) and the other dock
      // leave it, and never past half the workspace; the right dock at its minimum leaves room.
      await app.sendKeys(await app.findElement(".panel-resize--right"), HOME);
      await app.waitFor(`return document.querySelector(".panel-dock--right").getBoundingClientRect().width === 260`);
      await app.sendKeys(await app.findElement(".panel-resize--left"), END);
      const widths = await app.waitFor(`
        const dock = document.querySelector(".panel-dock--left").getBoundingClientRect().width;
        const workspace = document.querySelector(".braille-editor__workspace").clientWidth;
        return dock !== 240 && { dock, most: Math.min(Math.floor(workspace / 2), workspace - 680 - 260) };`);
      assert.equal(widths.dock, widths.most);
    });
  });

  it("F9 hides the documents panel and says so", async () => {
    await withApp(async (app) => {
      const row = await app.findElement('.doc-tree__row[tabindex="0"]');
      await app.sendKeys(row, F9);
      await liveRegionSays(app, "Documents panel hidden");
      assert.equal(await app.execute(`return document.querySelector(".panel-dock--left")`), null);
    });
  });

  it("keeps a document added and renamed in the documents panel across a restart", async () => {
    let app = await startApp();
    try {
      await app.click(await app.findElement('button[aria-label="New document"]'));
      const field = await app.findElement("input.doc-tree__rename");
      await app.execute(`arguments[0].value = ""`, { "element-6066-11e4-a52e-4f52ffbb0f84": field });
      await app.sendKeys(field, `Kapitola <b>1</b>${ENTER}`);
      await app.waitFor(`return [...document.querySelectorAll(".doc-tree__name")].some((n) => n.textContent === "Kapitola <b>1</b>")`);
      await waitUntil(() => app.executeAsync(AUTOSAVE_HOLDS, "Kapitola <b>1</b>"), "the autosave");
      app = await app.restart();
      const names = await app.waitFor(`
        const names = [...document.querySelectorAll(".doc-tree__name")].map((n) => n.textContent);
        return names.length === 2 && names;`);
      assert.deepEqual(names, ["Document 1", "Kapitola <b>1</b>"]);
      assert.equal(await app.execute(`return document.querySelector(".doc-tree b")`), null);
    } finally {
      await app.quit();
    }
  });

  it("a close request with unsaved changes answered with Cancel keeps the window", async () => {
    await withApp(async (app) => {
      await app.click(await app.findElement('button[aria-label="New document"]'));
      const field = await app.findElement("input.doc-tree__rename");
      await app.sendKeys(field, ENTER);
      await app.waitFor(`return document.title === ${JSON.stringify(`Untitled*${TITLE_SUFFIX}`)}`);
      const main = await waitUntil(
        () => windowsNamed(app, "Quillet").find((id) => windowName(id) === `Untitled*${TITLE_SUFFIX}`),
        "the modified window title",
      );
      pressCloseButton(main);
      const question = await waitUntil(() => windowsNamed(app, "^Unsaved changes$")[0], "the discard question");
      pressCloseButton(question);
      await waitUntil(() => windowsNamed(app, "^Unsaved changes$").length === 0, "the question to close");
      // The page still answers and the window is still there.
      assert.equal(await app.execute(`return document.title`), `Untitled*${TITLE_SUFFIX}`);
      assert.ok(windowsNamed(app, "Quillet").includes(main));
    });
  });

  it("follows a Czech system language", async () => {
    const saved = process.env.LANG;
    process.env.LANG = "cs_CZ.UTF-8";
    try {
      await withApp(async (app) => {
        await app.waitFor(`return document.documentElement.lang === "cs"`);
      });
    } finally {
      if (saved === undefined) delete process.env.LANG;
      else process.env.LANG = saved;
    }
  });
});
