// Real key and pointer input over X11 (xdotool), as a user gives it: keys go to
// whatever has the display's focus, so a test focuses the window it means.
//
//   const main = await mainWindow(app)          the app's main window, focused
//   press("ctrl+n", "Return")                   key presses, one after another
//   typeText("Pracovní list")                   characters typed one by one
//   await clickOn(app, main, css)               a left click in the middle of the element
//   await answerQuestion(app, title, key, main?)
//                                               a key in the native question of that
//                                               title; waits for it to close, then gives
//                                               `main` the focus back (as a window
//                                               manager would)
import { execFileSync } from "node:child_process";
import { appWindows, pollUntil } from "./app.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" });

export function press(...keys) {
  for (const key of keys) xdotool("key", "--clearmodifiers", key);
}

export function typeText(text) {
  xdotool("type", "--delay", "40", text);
}

export async function focusWindow(id) {
  xdotool("windowfocus", "--sync", id);
  await pollUntil(() => xdotool("getwindowfocus").trim() === id, `window ${id} to have the focus`, 5000);
}

/** The main window once the page has named it, with the display's focus. */
export async function mainWindow(app) {
  const id = await pollUntil(() => appWindows(app, "– Quillet$", { visibleOnly: true })[0], "the main window", 30000);
  await focusWindow(id);
  return id;
}

export async function clickOn(app, window, css) {
  const at = await app.execute(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     el.scrollIntoView({ block: "nearest" });
     const r = el.getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    css,
  );
  if (!at) throw new Error(`nothing to click at ${css}`);
  xdotool("mousemove", "--window", window, String(at[0]), String(at[1]));
  xdotool("click", "1");
}

export async function answerQuestion(app, title, key, main) {
  const id = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the question "${title}"`);
  await focusWindow(id);
  press(key);
  await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true }).length === 0, `"${title}" to close`);
  if (main) await focusWindow(main);
}
