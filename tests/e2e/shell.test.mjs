// The application frame in the real application: title, docks, panel keys,
// the documents tree over the real autosave, the close guard and the language.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { startApp } from "./lib/app.mjs";

const F9 = "\uE039";
const ENTER = "\uE007";
const END = "\uE010";
const TITLE_SUFFIX = " \u2013 Quillet";

// The app's last cache writes can race the removal of its data folder on quit.
const quit = (app) =>
  app.quit().catch((error) => {
    if (error?.code !== "ENOTEMPTY") throw error;
  });

async function withApp(fn, options) {
  const app = await startApp(options);
  try {
    return await fn(app);
  } finally {
    await quit(app);
  }
}

// X11 helpers: the close button of a window is a WM_DELETE_WINDOW message.
// Windows are looked up by the app's process, since other tests' apps may share the display.
function appPid(app) {
  return execFileSync("pgrep", ["-P", String(app.driver.pid), "-x", "quillet"], { encoding: "utf8" }).trim().split("\n")[0];
}

function windowsNamed(app, name) {
  try {
    return execFileSync("xdotool", ["search", "--all", "--pid", appPid(app), "--name", name], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

function windowName(id) {
  return execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim();
}

const SEND_DELETE = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
w = int(sys.argv[1])
e = Event()
e.xclient.type = 33
e.xclient.window = w
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, w, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
`;

function pressCloseButton(windowId) {
  execFileSync("python3", ["-c", SEND_DELETE, windowId]);
}

async function waitUntil(check, what, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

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
      // The right dock shows whichever right-side panels this build registers.
      if (docks.right) assert.equal(docks.right.width, 360);
      // End on the handle widens the dock to half the workspace the layout was told about.
      await app.sendKeys(await app.findElement(".panel-resize--left"), END);
      const widths = await app.waitFor(`
        const dock = document.querySelector(".panel-dock--left").getBoundingClientRect().width;
        const half = Math.floor(document.querySelector(".braille-editor__workspace").clientWidth / 2);
        return dock !== 240 && { dock, half };`);
      assert.equal(widths.dock, widths.half);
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
      await quit(app);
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
